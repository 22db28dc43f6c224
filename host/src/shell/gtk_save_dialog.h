#pragma once
// The native save dialog on GTK: GtkFileChooserNative, shown on the main thread while the
// asking worker waits.
#include <gtk/gtk.h>

#include <functional>
#include <thread>

#include "core/save_dialog.h"

namespace merkalo {

// Made on the main thread.
class GtkSaveDialog : public SaveDialog {
public:
    // Where the parent window comes from (the main window, once it exists); set and called
    // on the main thread only.
    void set_parent(std::function<GtkWindow*()> parent) { parent_ = std::move(parent); }

    // Worker threads only: the main thread would wait for itself.
    SaveDialogAnswer ask(const SaveDialogRequest& request) override;

private:
    std::function<GtkWindow*()> parent_;
    std::thread::id main_thread_ = std::this_thread::get_id();
};

}  // namespace merkalo
