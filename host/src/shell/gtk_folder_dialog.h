#pragma once
// The native folder dialog on GTK: GtkFileChooserNative choosing a folder, shown on the main
// thread while the asking worker waits.
#include <gtk/gtk.h>

#include <functional>
#include <thread>

#include "core/folder_dialog.h"

namespace merkalo {

// Made on the main thread.
class GtkFolderDialog : public FolderDialog {
public:
    // Where the parent window comes from; set and called on the main thread only.
    void set_parent(std::function<GtkWindow*()> parent) { parent_ = std::move(parent); }

    // Worker threads only: the main thread would wait for itself.
    FolderDialogAnswer ask(const std::string& title) override;

private:
    std::function<GtkWindow*()> parent_;
    std::thread::id main_thread_ = std::this_thread::get_id();
};

}  // namespace merkalo
