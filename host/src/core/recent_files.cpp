#include "core/recent_files.h"

#include <sys/stat.h>

namespace merkalo {

std::string_view mime_type_of(SaveKind kind) { return kind == SaveKind::Pdf ? pdf_mime_type : project_mime_type; }

void RecentFiles::note(const std::string& path, std::string_view mime_type) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    add(path, mime_type);
}

}  // namespace merkalo
