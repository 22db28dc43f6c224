/*
 * Keeps one recovery copy on disk: photos stored under their digest and a description that names
 * them. A photo goes through begin_photo(), photo_piece() and end_photo(), collecting in a
 * temporary file until its digest is known; write_description() then accepts it by name, so photos
 * have to be stored before the description that refers to them. Unreferenced photos are removed
 * after the new description is in place. The public operations share one upload and serialize on
 * mutex_, and the file lock taken in the constructor decides whether this process keeps a copy at
 * all.
 */
#include "core/recovery_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <set>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/save_target.h"
#include "core/sha256.h"

namespace merkalo {

namespace {

constexpr std::string_view kNotKept = "Die Wiederherstellungskopie wird in diesem Fenster nicht geführt.";
constexpr std::string_view kBadRequest = "Ungültige Anfrage zur Wiederherstellung.";
constexpr std::string_view kBadBlock = "Ungültiger Datenblock.";
constexpr std::string_view kNoUpload = "Keine Fotoübertragung aktiv.";
constexpr std::string_view kIncomplete = "Das Foto wurde nicht vollständig übertragen.";
constexpr std::string_view kWriteFailed = "Die Wiederherstellungskopie konnte nicht geschrieben werden: ";
constexpr std::string_view kReadFailed = "Die Wiederherstellungskopie konnte nicht gelesen werden: ";
constexpr std::string_view kBadDescription = "Die Beschreibung der Wiederherstellungskopie ist ungültig.";
constexpr std::string_view kPhotoMissing = "Ein Foto der Wiederherstellungskopie fehlt.";
constexpr std::string_view kNone = "Keine Wiederherstellungskopie vorhanden.";
constexpr std::string_view kDamaged = "Die Wiederherstellungskopie ist beschädigt.";

CommandReply fail(std::string_view text) { return CommandReply::error(std::string(text)); }
CommandReply fail(std::string_view text, int error_number) {
    return CommandReply::error(std::string(text) + os_error_text(error_number));
}

void close_quietly(int& fd) noexcept {
    // The descriptor is reset to -1, so a second call does nothing.
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Makes a rename or a new entry in `folder` durable (the file's own data are synced before).
void sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is passed over: the rename itself has already happened, and what is lacking
    // is the assurance that it outlasts a power cut.
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

int make_folder(const std::string& path) {
    // An existing entry counts as success whatever its type, which is why prepare_copy_folders()
    // looks for a regular file first.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return 0;
    return errno;
}

bool is_regular(const std::string& path) {
    struct stat st {};
    // lstat() does not follow links, so a symbolic link under a photo's name does not count as the
    // photo.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names are collected before the caller acts on them, so it can delete entries while going
// through the list. A folder that cannot be opened gives an empty list.
std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

bool is_leftover_temp(std::string_view name) { return name.starts_with(".merkalobilder-") && name.ends_with(".tmp"); }

// The digests the description names, or nothing when its shape is not that of a description.
std::optional<std::set<std::string>> referenced_photos(std::span<const std::uint8_t> json) {
    auto data = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!data.is_object()) return std::nullopt;
    std::set<std::string> names;
    // Accepts a part when its "sha256" is a well-formed digest; the name later becomes part of a
    // path, so other strings are turned away here. The set folds duplicates: two photos with the
    // same bytes need one file.
    auto take = [&](const nlohmann::json& part) {
        if (!part.is_object()) return false;
        auto sha = part.find("sha256");
        if (sha == part.end() || !sha->is_string() || !is_sha256_hex(sha->get_ref<const std::string&>())) return false;
        names.insert(sha->get<std::string>());
        return true;
    };
    auto photos = data.find("photos");
    // The added 1 reserves the logo's place even when there is none: 500 photos give 501 and pass,
    // 501 give 502 and are refused.
    if (photos == data.end() || !photos->is_array() || photos->size() + 1 > kMaxRecoveryParts) return std::nullopt;
    for (const auto& photo : *photos)
        if (!take(photo)) return std::nullopt;
    auto logo = data.find("logo");
    // The logo may be absent or null; if present, it must name a digest like a photo.
    if (logo != data.end() && !logo->is_null() && !take(*logo)) return std::nullopt;
    return names;
}

// "set-aside-20261219T025103Z", unique within the folder.
std::string set_aside_name(const std::string& folder) {
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = std::string("set-aside-") + stamp;
    std::string name = base;
    // If the second's name is taken, "-2" is tried, then "-3" and so on until a free one is found.
    for (int n = 2; ::access((folder + "/" + name).c_str(), F_OK) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

// The one photo in transit. `written` never exceeds `size`, and `hash` covers exactly the bytes
// counted in `written`. Dropping the object gives the temporary file up.
struct RecoveryStore::Upload {
    PendingFile temp;
    std::uint64_t size = 0;
    std::uint64_t written = 0;
    Sha256 hash;
};

// Each early return leaves lock_ at -1, so kept() is false and the operations that need the copy
// refuse.
RecoveryStore::RecoveryStore(std::string folder) {
    if (folder.empty()) return;
    std::error_code ignored;
    // Creates the parents; the folder itself is left to make_folder(), which gives it mode 0700.
    // An error here shows up there.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ignored);
    if (make_folder(folder) != 0) return;
    std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(folder.c_str(), nullptr), &std::free);
    if (!canonical) return;
    folder_ = canonical.get();
    // The lock file lies beside "copy", not in it, so set_aside() can rename the copy without
    // moving the lock. O_CLOEXEC matters because a child process inheriting the descriptor would
    // hold the lock on.
    int fd = ::open((folder_ + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Held until the process ends: a second instance finds it taken and keeps no copy.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    lock_ = fd;
    // Must come after the lock is taken: without it, the temporary files found could belong to
    // another process's running upload.
    tidy();
}

RecoveryStore::~RecoveryStore() {
    // The upload goes before the lock, so its temporary file is dealt with before another process
    // can take over the folder.
    upload_.reset();
    close_quietly(lock_);
}

// With the lock taken: what a killed process left half-written goes, and photos without a
// description are of no use.
void RecoveryStore::tidy() {
    for (const auto& folder : {copy_folder(), photos_folder()})
        for (const auto& name : entries_of(folder))
            if (is_leftover_temp(name)) ::unlink((folder + "/" + name).c_str());
    // With a description present the photos stay, even unreferenced ones; the next
    // write_description() removes those.
    if (is_regular(description_path())) return;
    for (const auto& name : entries_of(photos_folder()))
        if (is_sha256_hex(name)) ::unlink((photos_folder() + "/" + name).c_str());
}

std::string RecoveryStore::prepare_copy_folders() {
    // Parent first, since the photos folder lies inside the copy folder. A regular file in the way
    // is reported as ENOTDIR, because make_folder() would take its EEXIST for success.
    for (const auto& folder : {copy_folder(), photos_folder()}) {
        if (is_regular(folder)) return std::string(kWriteFailed) + os_error_text(ENOTDIR);
        if (int error = make_folder(folder)) return std::string(kWriteFailed) + os_error_text(error);
    }
    return {};
}

// The caller holds mutex_. Locked operations use this and not abort_photo(), which would lock the
// same non-recursive mutex again.
void RecoveryStore::abort_upload_locked() { upload_.reset(); }

CommandReply RecoveryStore::status() {
    std::lock_guard lock(mutex_);
    // kept() is asked first: with no folder set, the path would read "/copy/description.json".
    bool found = kept() && is_regular(description_path());
    return CommandReply::value({{"kept", kept()}, {"found", found}});
}

CommandReply RecoveryStore::begin_photo(std::uint64_t size) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    // A new beginning ends an unfinished upload, even when the new size is then refused.
    abort_upload_locked();
    if (size == 0 || size > kMaxRecoveryPhoto) return fail(kBadRequest);
    if (auto refused = prepare_copy_folders(); !refused.empty()) return CommandReply::error(refused);
    auto upload = std::make_unique<Upload>();
    // The final name is known only at the end; the temporary file lies beside it already.
    upload->temp = PendingFile(photos_folder() + "/upload");
    if (!upload->temp.is_open()) return fail(kWriteFailed, upload->temp.error());
    upload->size = size;
    // Set once the temporary file is open, so an earlier failure leaves no upload behind.
    upload_ = std::move(upload);
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::photo_piece(std::span<const std::uint8_t> piece) {
    std::lock_guard lock(mutex_);
    if (!upload_) return fail(kNoUpload);
    // The subtraction cannot wrap, as `written` stays at or below `size`. For a photo of
    // 20,000,000 bytes with 16,777,216 written, 3,222,784 remain, and a piece one byte longer is
    // refused.
    if (piece.empty() || piece.size() > kMaxRecoveryPiece || piece.size() > upload_->size - upload_->written) {
        abort_upload_locked();
        return fail(kBadBlock);
    }
    // After a failed write the file may hold part of the piece, so the upload cannot go on and has
    // to begin anew.
    if (auto failed = write_block(upload_->temp.file(), piece)) {
        abort_upload_locked();
        return CommandReply::error(*failed);
    }
    upload_->hash.update(piece);
    upload_->written += piece.size();
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::end_photo() {
    std::lock_guard lock(mutex_);
    if (!upload_) return fail(kNoUpload);
    // Moved out first, so every return below ends the upload, including the incomplete case; a
    // retry starts at begin_photo().
    std::unique_ptr<Upload> upload = std::move(upload_);
    if (upload->written != upload->size) return fail(kIncomplete);
    std::string sha = upload->hash.hex();
    std::string target = photos_folder() + "/" + sha;
    // Written once: the same bytes under the same name are there already.
    if (!is_regular(target)) {
        if (auto failed = upload->temp.commit(target))
            return CommandReply::error(*failed);
        // Synced before the digest is returned, because the page will go on to name this photo in
        // a description.
        sync_folder(photos_folder());
    }
    return CommandReply::value({{"sha256", sha}});
}

CommandReply RecoveryStore::write_description(std::span<const std::uint8_t> json) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    if (json.size() > kMaxRecoveryDescription) return fail(kBadDescription);
    auto names = referenced_photos(json);
    if (!names) return fail(kBadDescription);
    // Checked before anything is written, so a refusal leaves the previous description in place.
    for (const auto& name : *names)
        if (!is_regular(photos_folder() + "/" + name)) return fail(kPhotoMissing);
    if (auto refused = prepare_copy_folders(); !refused.empty()) return CommandReply::error(refused);

    PendingFile temp(description_path());
    if (!temp.is_open()) return fail(kWriteFailed, temp.error());
    if (auto failed = write_block(temp.file(), json)) return CommandReply::error(*failed);
    if (auto failed = temp.commit(description_path()))
        return CommandReply::error(*failed);
    sync_folder(copy_folder());

    // Done after the new description is in place: a process killed in between leaves surplus
    // photos, not a description naming deleted ones. A stored photo the description does not name
    // goes too, while a running upload's temporary file stays, its name not being a digest.
    for (const auto& name : entries_of(photos_folder()))
        if (is_sha256_hex(name) && !names->contains(name)) ::unlink((photos_folder() + "/" + name).c_str());
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::read_description() {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    // O_NOFOLLOW makes a symbolic link fail to open, which is reported as a read failure and not
    // as a missing copy.
    int fd = ::open(description_path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? fail(kNone) : fail(kReadFailed, errno);
    struct stat st {};
    // The size is checked before the buffer of that size is allocated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxRecoveryDescription) {
        ::close(fd);
        return fail(kDamaged);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return CommandReply::raw(std::move(bytes));
}

CommandReply RecoveryStore::read_photo(const std::string& sha256, std::uint64_t offset) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    // The name is joined to a path below, so anything but a digest is refused first.
    if (!is_sha256_hex(sha256)) return fail(kBadRequest);
    int fd = ::open((photos_folder() + "/" + sha256).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? fail(kPhotoMissing) : fail(kReadFailed, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(kDamaged);
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    // An offset equal to the size is allowed and yields an empty reply.
    if (offset > size) {
        ::close(fd);
        return fail(kBadRequest);
    }
    // Reads at an explicit position and leaves the descriptor's own untouched, so the digest pass
    // and the piece can share it without seeking. Returns fewer bytes than asked at the end of the
    // file or on an error.
    auto read_at = [fd](std::uint8_t* into, std::size_t length, std::uint64_t at) -> std::size_t {
        std::size_t got = 0;
        while (got < length) {
            ssize_t n = ::pread(fd, into + got, length - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    };
    if (offset == 0) {
        // Bytes that do not match their name are not the photo that was kept.
        Sha256 hash;
        // Hashed through a 1 MiB buffer, so the check does not need the whole photo in memory.
        std::vector<std::uint8_t> buffer(1 << 20);
        for (std::uint64_t at = 0; at < size;) {
            std::size_t got = read_at(buffer.data(), buffer.size(), at);
            if (got == 0) break;
            hash.update(std::span(buffer.data(), got));
            at += got;
        }
        if (hash.hex() != sha256) {
            ::close(fd);
            return fail(kDamaged);
        }
    }
    // A photo of 20,000,000 bytes comes as 16,777,216 from offset 0 and 3,222,784 from offset
    // 16,777,216.
    std::uint64_t length = std::min<std::uint64_t>(kMaxRecoveryPiece, size - offset);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    bytes.resize(read_at(bytes.data(), bytes.size(), offset));
    ::close(fd);
    // Fewer bytes than the size measured above means the file shrank or could not be read.
    if (bytes.size() != length) return fail(kDamaged);
    return CommandReply::raw(std::move(bytes));
}

CommandReply RecoveryStore::discard(bool keep_photos) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    abort_upload_locked();
    // The description goes first, since it alone makes status() report a copy. If the process dies
    // before the photos are deleted, tidy() removes them at the next start; the same happens to
    // photos kept on request if no description follows.
    if (::unlink(description_path().c_str()) == 0) sync_folder(copy_folder());
    if (!keep_photos)
        for (const auto& name : entries_of(photos_folder()))
            if (is_sha256_hex(name)) ::unlink((photos_folder() + "/" + name).c_str());
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::set_aside() {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    // The upload's temporary file lies inside the folder about to be renamed, so it is given up
    // first.
    abort_upload_locked();
    struct stat st {};
    // With no copy folder there is nothing to set aside, and that counts as success.
    if (::lstat(copy_folder().c_str(), &st) != 0) return CommandReply::value(nullptr);
    std::string aside = folder_ + "/" + set_aside_name(folder_);
    // The new name lies in the same parent folder, so the copy moves as a whole; the next
    // begin_photo() creates empty folders in its place.
    if (::rename(copy_folder().c_str(), aside.c_str()) != 0) return fail(kWriteFailed, errno);
    sync_folder(folder_);
    return CommandReply::value(nullptr);
}

void RecoveryStore::abort_photo() {
    std::lock_guard lock(mutex_);
    abort_upload_locked();
}

void RecoveryStore::exit_cleanup() { abort_photo(); }

}  // namespace merkalo
