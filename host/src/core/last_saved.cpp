/*
 * Keeps one optional record under a mutex; readers get a copy, empty before the first note.
 */
#include "core/last_saved.h"

#include <utility>

namespace merkalo {

void LastSaved::note(SavedFile file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
}

std::optional<SavedFile> LastSaved::get() const {
    std::lock_guard lock(mutex_);
    return file_;
}

}  // namespace merkalo
