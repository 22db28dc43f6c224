#pragma once
// The window's current project file: the one opened last, or saved last as a project. Its path
// stays in the host; the page learns only the name. Safe to use from any thread.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace merkalo {

class CurrentFile {
public:
    void set(std::string path);
    void forget();
    std::optional<std::string> path() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> path_;
};

// The last component of a path.
std::string_view base_name_of(std::string_view path);
// The folder part of an absolute path ("/" for a file at the root).
std::string folder_of(std::string_view path);
// Text as UTF-8: every byte that does not begin a valid sequence becomes U+FFFD, so that a
// file name of any bytes can be shown.
std::string as_utf8(std::string_view bytes);

}  // namespace merkalo
