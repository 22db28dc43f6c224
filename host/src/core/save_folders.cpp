/*
 * Keeps one folder path per save kind as raw bytes and returns it only while it still names a
 * directory. remember() creates the data folder if needed and commits a new record; last() opens
 * the record by the same name and checks its content afresh, as the folder may have gone since.
 */
#include "core/save_folders.h"

#include <array>
#include <cstdint>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/data_folder.h"

namespace merkalo {

namespace {

constexpr std::size_t kMaxRecord = 4096;  // PATH_MAX

std::string record_name(SaveKind kind) { return "save-folder-" + std::string(save_kind_info(kind).value); }

OwnedFd open_data_folder(const std::string& path) {
    return OwnedFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
}

}  // namespace

std::optional<std::string> SaveFolders::last(SaveKind kind) const {
    if (data_directory_.empty()) return std::nullopt;
    OwnedFd data = open_data_folder(data_directory_);
    if (!data) return std::nullopt;
    Opened record = open_regular(data.get(), record_name(kind), O_RDONLY);
    if (!record.fd) return std::nullopt;
    std::array<std::uint8_t, kMaxRecord + 1> bytes{};
    const std::size_t n = read_at(record.fd.get(), bytes.data(), bytes.size(), 0);
    // The buffer is one byte longer than the limit, so reading 4097 bytes reveals an oversized
    // record instead of passing a cut path off as whole.
    if (n == 0 || n > kMaxRecord) return std::nullopt;
    std::string folder(reinterpret_cast<const char*>(bytes.data()), n);
    // stat() stops at the first NUL and would check a shorter path than the one returned.
    if (folder.front() != '/' || folder.find('\0') != std::string::npos) return std::nullopt;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return folder;
}

void SaveFolders::remember(SaveKind kind, const std::string& folder) noexcept {
    // Building the strings can throw, and an exception leaving a noexcept function would end the
    // process.
    try {
        if (data_directory_.empty() || folder.empty() || folder.size() > kMaxRecord) return;
        ::mkdir(data_directory_.c_str(), 0700);
        OwnedFd data = open_data_folder(data_directory_);
        if (!data) return;
        NewFileIn file(data.get());
        if (!file.is_open()) return;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(folder.data());
        if (write_all(file.file(), std::span(bytes, folder.size())) != 0) return;
        file.commit(record_name(kind));
    } catch (...) {
    }
}

}  // namespace merkalo
