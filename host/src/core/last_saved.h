#pragma once
// The file the last successful save put in place, as the host alone knows it: the page only
// asks to open it or to show it in its folder.
#include <mutex>
#include <optional>
#include <string>

#include "core/save_kind.h"

namespace merkalo {

struct SavedFile {
    std::string path;  // canonical, absolute
    SaveKind kind;
};

class LastSaved {
public:
    // Any thread.
    void note(SavedFile file);
    std::optional<SavedFile> get() const;

private:
    mutable std::mutex mutex_;
    std::optional<SavedFile> file_;
};

}  // namespace merkalo
