#include "core/recent_files.h"

#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace merkalo {
namespace {

std::mutex hook_mutex;
RecentFilesHook& hook() {
    static RecentFilesHook h;
    return h;
}

std::mutex chosen_mutex;
std::string chosen_project;

}  // namespace

std::string_view mime_type_of(SaveKind kind) { return kind == SaveKind::Pdf ? pdf_mime_type : project_mime_type; }

void set_recent_files(RecentFilesHook h) {
    std::lock_guard lock(hook_mutex);
    hook() = std::move(h);
}

void note_recent_file(const std::string& path, std::string_view mime_type) {
    // A folder, a FIFO or a device announced as a file is nothing to open again.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    RecentFilesHook h;
    {
        std::lock_guard lock(hook_mutex);
        h = hook();
    }
    if (h) h(path, mime_type);
}

void remember_chosen_project(std::string path) {
    std::lock_guard lock(chosen_mutex);
    chosen_project = std::move(path);
}

void forget_chosen_project() { remember_chosen_project({}); }

bool note_chosen_project() {
    std::string path;
    {
        std::lock_guard lock(chosen_mutex);
        path = std::exchange(chosen_project, {});
    }
    if (path.empty()) return false;
    note_recent_file(path, project_mime_type);
    return true;
}

}  // namespace merkalo
