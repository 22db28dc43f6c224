#include "core/recent_files.h"

#include <mutex>

namespace merkalo {
namespace {

std::mutex hook_mutex;
RecentFilesHook& hook() {
    static RecentFilesHook h;
    return h;
}

}  // namespace

std::string_view mime_type_of(SaveKind kind) { return kind == SaveKind::Pdf ? pdf_mime_type : project_mime_type; }

void set_recent_files(RecentFilesHook h) {
    std::lock_guard lock(hook_mutex);
    hook() = std::move(h);
}

void note_recent_file(const std::string& path, std::string_view mime_type) {
    RecentFilesHook h;
    {
        std::lock_guard lock(hook_mutex);
        h = hook();
    }
    if (h) h(path, mime_type);
}

}  // namespace merkalo
