#pragma once
// The desktop's list of recent files, as the host commands see it: a file is noted once it was
// saved or opened successfully. The platform shell supplies the real list (PlatformShell).
#include <optional>
#include <string>
#include <string_view>

#include "core/save_kind.h"

namespace merkalo {

inline constexpr std::string_view project_mime_type = "application/x-merkalobilder";
inline constexpr std::string_view pdf_mime_type = "application/pdf";
inline constexpr std::string_view docx_mime_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// The media type a saved file of `kind` is noted with; none for a kind that is no document of the
// program (the text blocks), which stays out of the recent files.
std::optional<std::string_view> mime_type_of(SaveKind kind);

class RecentFiles {
public:
    virtual ~RecentFiles() = default;
    // Any thread: notes `path` when it is a regular file; a folder, a FIFO or a device announced
    // as a file is nothing to open again.
    void note(const std::string& path, std::string_view mime_type);

protected:
    // Called by note() for a regular file only, from any thread.
    virtual void add(const std::string& path, std::string_view mime_type) = 0;
};

}  // namespace merkalo
