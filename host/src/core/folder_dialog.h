#pragma once
// The native dialog that chooses a folder, as the export sees it; the shell supplies the real one,
// tests supply their own.
#include <string>

#include "core/save_dialog.h"

namespace merkalo {

// Cancelled, a local folder's path, or an address that is no local folder.
using FolderDialogAnswer = SaveDialogAnswer;

class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // Called on a worker thread; shows the dialog titled `title` over the main window and blocks
    // until answered.
    virtual FolderDialogAnswer ask(const std::string& title) = 0;
};

}  // namespace merkalo
