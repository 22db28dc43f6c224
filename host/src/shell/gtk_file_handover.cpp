/*
 * Queues lists of paths and turns each into a drop batch for the main view; both a new hand-over
 * and a new subscription try the delivery.
 */
#include "shell/gtk_file_handover.h"

#include "core/drop_batches.h"
#include "shell/gtk_shell.h"

namespace merkalo {

FileHandover::FileHandover(Shell& shell) : shell_(shell) {
    shell_.on_subscribed([this](WebKitWebView* view, std::string_view event) {
        if (event == files_event && view == shell_.main_view()) deliver();
    });
}

void FileHandover::hand_over(std::vector<std::string> paths) {
    pending_.keep(std::move(paths));
    deliver();
}

void FileHandover::deliver() {
    WebKitWebView* view = shell_.main_view();
    if (!view || !shell_.subscribed(view, files_event)) return;
    // Taken only past the check above, so files handed over early stay queued until the page
    // listens.
    for (auto& paths : pending_.take()) {
        std::uint32_t batch = shell_.drops().add(paths, BatchSource::handover);
        shell_.emit(view, files_event, drop_event_payload(batch, paths));
    }
}

}  // namespace merkalo
