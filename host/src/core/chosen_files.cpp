/*
 * Remembers the files of recent choices with their stamps, so that a later read can prove it sees
 * the same file. add() stores a choice under a number, take_newest() reports that number with
 * names and sizes, and find() turns number and index back into a copy that read_unchanged() can
 * use without the lock. The chosen project is a separate single slot under the same mutex, emptied
 * by taking it.
 */
#include "core/chosen_files.h"
#include "core/descriptor.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/drop_batches.h"

namespace merkalo {
namespace {

std::optional<FileStamp> stamp_from(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_dev),
                     static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     st.st_mtim.tv_sec,
                     st.st_mtim.tv_nsec,
                     st.st_ctim.tv_sec,
                     st.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> stamp_of_descriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stamp_from(st);
}

std::optional<FileStamp> stamp_of_path(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stamp_from(st);
}

std::uint32_t ChosenFiles::add(std::vector<ChosenFile> files) {
    std::lock_guard lock(mutex_);
    std::uint32_t number = next_++;
    // Zero is skipped when the counter wraps, because asked_ starts at 0 to mean that nothing was
    // asked for yet.
    if (next_ == 0) next_ = 1;
    files_ += files.size();
    choices_.push_back({number, std::move(files)});
    // Whole choices go, oldest first, but the newest stays even if it alone exceeds the limit.
    // With 5 kept, adding 4 files to an earlier 3 gives 7, so the 3 are dropped.
    while (files_ > kept_ && choices_.size() > 1) {
        files_ -= choices_.front().files.size();
        choices_.pop_front();
    }
    return number;
}

nlohmann::json ChosenFiles::take_newest() {
    std::lock_guard lock(mutex_);
    // Looks at the last choice alone: an older one that was not asked for in time is not reported
    // later, though find() still knows it.
    if (choices_.empty() || choices_.back().number == asked_) return nullptr;
    const Choice& newest = choices_.back();
    asked_ = newest.number;
    nlohmann::json files = nlohmann::json::array();
    for (const auto& f : newest.files) files.push_back({std::string(base_name(f.path)), f.stamp.size});
    return nlohmann::json::array({newest.number, std::move(files)});
}

std::optional<ChosenFile> ChosenFiles::find(std::uint32_t choice, std::uint64_t index) const {
    std::lock_guard lock(mutex_);
    for (const auto& c : choices_)
        if (c.number == choice) {
            if (index >= c.files.size()) return std::nullopt;
            return c.files[static_cast<std::size_t>(index)];
        }
    return std::nullopt;
}

void ChosenFiles::choose_project(std::string path) {
    std::lock_guard lock(mutex_);
    project_ = std::move(path);
}

void ChosenFiles::forget_project() {
    std::lock_guard lock(mutex_);
    project_.reset();
}

std::optional<std::string> ChosenFiles::take_project() {
    std::lock_guard lock(mutex_);
    return std::exchange(project_, std::nullopt);
}

std::optional<BodyBytes> read_unchanged(const ChosenFile& file, std::uint64_t offset, std::uint64_t length) {
    // Subtracting avoids the overflow that offset + length could have. For size 100 and offset 90,
    // length 10 is accepted and 11 refused.
    if (offset > file.stamp.size || length > file.stamp.size - offset) return std::nullopt;
    // O_NONBLOCK keeps the open from waiting if a FIFO now stands at the path; the stamp check
    // then turns it down as not a regular file.
    Descriptor source{::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (source.fd < 0 || stamp_of_descriptor(source.fd) != file.stamp) return std::nullopt;
    BodyBytes bytes(static_cast<std::size_t>(length));
    std::size_t used = 0;
    while (used < bytes.size()) {
        ssize_t n = ::pread(source.fd, bytes.data() + used, bytes.size() - used, static_cast<off_t>(offset + used));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the requested length, so the partial bytes are dropped.
        if (n <= 0) return std::nullopt;
        used += static_cast<std::size_t>(n);
    }
    // A write while reading moves the stamp: what was read may be half old, half new.
    if (stamp_of_descriptor(source.fd) != file.stamp) return std::nullopt;
    return bytes;
}

}  // namespace merkalo
