#pragma once
// The folder each kind of file was last saved in, so that the save dialog starts there next
// time. Kept in the data folder, one small file per kind holding the folder's path as it is
// ("save-folder-pdf", "save-folder-merkalobilder"), each written atomically. Read leniently:
// a missing or broken record, or a folder that is no longer there, is no folder.
#include <optional>
#include <string>

#include "core/save_kind.h"

namespace merkalo {

class SaveFolders {
public:
    // `data_directory` empty: nothing is kept.
    explicit SaveFolders(std::string data_directory) : data_directory_(std::move(data_directory)) {}

    std::optional<std::string> last(SaveKind kind) const;
    // A convenience: whatever goes wrong, the save it follows has succeeded.
    void remember(SaveKind kind, const std::string& folder) noexcept;

private:
    std::string data_directory_;
};

}  // namespace merkalo
