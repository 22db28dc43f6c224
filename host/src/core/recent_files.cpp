/*
 * Gives saved kinds their media type and keeps anything but regular files from the platform's
 * list.
 */
#include "core/recent_files.h"

#include <sys/stat.h>

namespace merkalo {

std::optional<std::string_view> mime_type_of(SaveKind kind) {
    switch (kind) {
    case SaveKind::Pdf: return pdf_mime_type;
    case SaveKind::Merkalobilder: return project_mime_type;
    case SaveKind::Text: return std::nullopt;
    case SaveKind::Docx: return docx_mime_type;
    }
    return std::nullopt;
}

void RecentFiles::note(const std::string& path, std::string_view mime_type) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts; a path it cannot examine is
    // dropped silently.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    add(path, mime_type);
}

}  // namespace merkalo
