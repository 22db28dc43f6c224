/*
 * Streams photos into a temporary file, hashes them on the way and files each under its digest,
 * then swaps in a JSON description that names those digests. The order matters: a description is
 * refused until the photos it names are on disk, and a successful one deletes the photos it leaves
 * out. The constructor takes the folder and its lock or leaves the store idle, and the operations
 * that touch the copy test kept() before they use folder_. Public operations hold mutex_ while
 * they work; the private helpers expect it held, except in the constructor. Write failures collect
 * in fault_ for status() to report.
 */
#include "core/recovery_store.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/save_target.h"
#include "core/sha256.h"
#include "core/stale_temp_files.h"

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
// Why a folder cannot hold the copy; `name` is the store's folder in the data folder.
std::string not_a_folder(std::string_view name) { return "„" + std::string(name) + "“ im Datenordner ist kein Ordner."; }
std::string owned_by_another(std::string_view name) {
    return "„" + std::string(name) + "“ im Datenordner gehört einem anderen Benutzer.";
}
std::string lock_not_a_file(std::string_view name) {
    return "„" + std::string(name) + "/lock“ im Datenordner ist keine Datei.";
}

constexpr const char* kCopy = "copy";
constexpr const char* kPhotos = "photos";
constexpr const char* kDescription = "description.json";
constexpr const char* kLock = "lock";

CommandReply fail(std::string_view text) { return CommandReply::error(std::string(text)); }
// Adds the system's reason to the text. Unlike write_failed it leaves fault_ alone, so a failed
// read never shows up in status() as a copy that cannot be written.
CommandReply fail(std::string_view text, int error_number) {
    return CommandReply::error(std::string(text) + os_error_text(error_number));
}

// The digests the description names (photos, plans, logo), or nothing when its shape is not that
// of a description. A description without plans names none.
std::optional<std::set<std::string>> referenced_photos(std::span<const std::uint8_t> json) {
    // Exceptions are off: text that does not parse becomes a discarded value, which is no object
    // either, so one test refuses both.
    auto data = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!data.is_object()) return std::nullopt;
    std::set<std::string> names;
    // Takes the digest out of one part, or answers false for the whole description to be refused.
    // The digests later serve as file names in the photos folder, so nothing that fails
    // is_sha256_hex may get into the set. Two parts with the same digest become one entry, as they
    // share one file.
    auto take = [&](const nlohmann::json& part) {
        if (!part.is_object()) return false;
        auto sha = part.find("sha256");
        if (sha == part.end() || !sha->is_string() || !is_sha256_hex(sha->get_ref<const std::string&>())) return false;
        names.insert(sha->get<std::string>());
        return true;
    };
    auto photos = data.find("photos");
    if (photos == data.end() || !photos->is_array()) return std::nullopt;
    auto plans = data.find("plans");
    if (plans != data.end() && !plans->is_array()) return std::nullopt;
    std::size_t plan_count = plans == data.end() ? 0 : plans->size();
    // Entries are counted, not distinct digests: 501 photos are refused even if all name the same
    // file. The logo is outside both counts.
    if (photos->size() > kMaxRecoveryPhotos || plan_count > kMaxRecoveryPlans) return std::nullopt;
    for (const auto& photo : *photos)
        if (!take(photo)) return std::nullopt;
    if (plans != data.end())
        for (const auto& plan : *plans)
            if (!take(plan)) return std::nullopt;
    auto logo = data.find("logo");
    // A logo may be absent or null. Plans are stricter: when the member is there it must be an
    // array, so null is refused above.
    if (logo != data.end() && !logo->is_null() && !take(*logo)) return std::nullopt;
    return names;
}

// "set-aside-20261219T025103Z", unique within the folder.
std::string set_aside_name(int folder) {
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&now, &utc);
    // The stamp takes 16 characters and its terminator, well within the buffer.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = std::string("set-aside-") + stamp;
    std::string name = base;
    // The first name has no number; if it is taken, the next tries end in -2, -3 and so on. Any
    // kind of entry counts as taken, so an earlier copy set aside within the same second is not
    // replaced.
    for (int n = 2; entry_kind(folder, name) != EntryKind::Missing; ++n) name = base + "-" + std::to_string(n);
    return name;
}

// What a killed process of this store left half-written: its temporary files, nothing else.
void remove_leftover_temps(int folder) {
    for (const auto& name : names_in(folder))
        if (temp_file_pid(name) && entry_kind(folder, name) == EntryKind::File) ::unlinkat(folder, name.c_str(), 0);
}

// Deletes the photos (files named by a digest) that `keep` does not hold.
void remove_photos(int photos, const std::set<std::string>& keep = {}) {
    // With the default empty `keep` every photo goes. A failed deletion is passed over; the next
    // successful write_description goes through the folder again.
    for (const auto& name : names_in(photos))
        if (is_sha256_hex(name) && !keep.contains(name) && entry_kind(photos, name) == EntryKind::File)
            ::unlinkat(photos, name.c_str(), 0);
}

}  // namespace

struct RecoveryStore::Upload {
    NewFileIn temp;
    OwnedFd photos;
    // The size announced at the start. `written` never passes it, because photo_piece refuses a
    // piece larger than what is left.
    std::uint64_t size = 0;
    std::uint64_t written = 0;
    // Fed piece by piece, so end_photo knows the digest without reading the file back.
    Sha256 hash;
};

RecoveryStore::RecoveryStore(std::string folder) {
    // No folder means no copy and no fault: kept() stays false and status() gives no reason.
    if (folder.empty()) return;
    std::size_t slash = folder.rfind('/');
    // Splits at the last slash: "/data/rec" gives "/data" and "rec", "/rec" gives "/" and "rec",
    // and a bare "rec" gives "." and "rec". The path must not end in a slash, or the name would be
    // empty.
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    std::string name = folder.substr(slash == std::string::npos ? 0 : slash + 1);
    // The data folder itself is where the user's system puts it, links and all.
    std::error_code ignored;
    // A failure here needs no handling of its own, as the open that follows then fails and
    // supplies the reason.
    std::filesystem::create_directories(parent, ignored);
    OwnedFd data(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (!data) {
        fault_ = os_error_text(errno);
        return;
    }
    Opened own = make_folder(data.get(), name);
    if (!own.fd) {
        // ELOOP and ENOTDIR say that a link or something other than a folder has the name, which
        // gets a plainer text than the system's.
        fault_ = own.error == ELOOP || own.error == ENOTDIR ? not_a_folder(name) : os_error_text(own.error);
        return;
    }
    struct stat st {};
    if (::fstat(own.fd.get(), &st) != 0) {
        fault_ = os_error_text(errno);
        return;
    }
    // Being able to open the folder is not enough: it must belong to the effective user, or the
    // copy would lie where another user decides over it.
    if (st.st_uid != ::geteuid()) {
        fault_ = owned_by_another(name);
        return;
    }
    // The file carries only the lock, not data, and stays behind at exit. That blocks nobody,
    // because flock belongs to the open descriptor and the system drops it when the process dies.
    Opened lock = open_regular(own.fd.get(), kLock, O_RDWR | O_CREAT);
    if (!lock.fd) {
        fault_ = lock.not_regular ? lock_not_a_file(name) : os_error_text(lock.error);
        return;
    }
    // Held until the process ends: a second instance finds it taken and keeps no copy.
    if (::flock(lock.fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK is the ordinary case of a second instance and leaves no fault. A store that
        // is not kept and shows no fault thus has either no folder or a running neighbour.
        if (errno != EWOULDBLOCK) fault_ = os_error_text(errno);
        return;
    }
    // Both members are set here and nowhere else, so kept(), which looks at lock_, also vouches
    // for folder_. Every return above leaves both unset. tidy() needs folder_ and so comes after.
    folder_ = std::move(own.fd);
    lock_ = std::move(lock.fd);
    tidy();
    // Made now, so that a folder that cannot hold them is said at start (the fault); the copy is
    // still tried at each change, as a full disk may have room again.
    if (entry_kind(folder_.get(), kCopy) == EntryKind::Missing) prepare_copy_folders();
}

RecoveryStore::~RecoveryStore() { upload_.reset(); }

// With the lock taken: what a killed process left half-written goes. Photos without a
// description are of no use, but they are kept aside, not deleted; a copy in any other form
// stays for the interface to refuse.
void RecoveryStore::tidy() {
    if (entry_kind(folder_.get(), kCopy) != EntryKind::Folder) return;
    Opened copy = open_folder(folder_.get(), kCopy);
    if (!copy.fd) return;
    // Must happen before the folder is listed below, or a leftover temporary file would count as
    // content and have the copy set aside.
    remove_leftover_temps(copy.fd.get());
    bool empty_photos = false;
    if (entry_kind(copy.fd.get(), kPhotos) == EntryKind::Folder) {
        Opened photos = open_folder(copy.fd.get(), kPhotos);
        if (photos.fd) {
            remove_leftover_temps(photos.fd.get());
            empty_photos = names_in(photos.fd.get()).empty();
        }
    }
    // A description of any kind, even a folder under that name, ends the tidying here;
    // read_description judges it later.
    if (entry_kind(copy.fd.get(), kDescription) != EntryKind::Missing) return;
    auto names = names_in(copy.fd.get());
    // An empty copy folder, or one holding just an empty photos folder, is what the constructor
    // itself prepares, so it stays. A single finished photo without a description is enough to
    // have the whole folder set aside.
    bool nothing = names.empty() || (names.size() == 1 && names[0] == kPhotos && empty_photos);
    if (!nothing) set_aside_locked();
}

// The copy's entry, or what stands in its place, whatever it is.
bool RecoveryStore::copy_found() {
    // A copy folder without a description is not a find, since the store makes the folders before
    // it has anything to describe. One that cannot be opened does count, so that the interface
    // hears of it.
    EntryKind copy = entry_kind(folder_.get(), kCopy);
    if (copy == EntryKind::Missing) return false;
    if (copy != EntryKind::Folder) return true;
    Opened folder = open_folder(folder_.get(), kCopy);
    return !folder.fd || entry_kind(folder.fd.get(), kDescription) != EntryKind::Missing;
}

// Hands back either both descriptors and an empty `refused`, or a reason and no descriptors;
// callers test `refused` first. A reason is also put in fault_ here, so they need not record it
// again.
RecoveryStore::CopyFolders RecoveryStore::prepare_copy_folders() {
    CopyFolders out;
    // A copy whose folders or description are not what this store writes is damage: kept, not
    // written into.
    bool damaged = false;
    EntryKind copy = entry_kind(folder_.get(), kCopy);
    if (copy == EntryKind::Folder) {
        Opened folder = open_folder(folder_.get(), kCopy);
        // If the folder cannot be opened it is not taken for damage; make_folder below meets the
        // same entry and reports the error.
        if (folder.fd) {
            EntryKind photos = entry_kind(folder.fd.get(), kPhotos);
            EntryKind description = entry_kind(folder.fd.get(), kDescription);
            damaged = (photos != EntryKind::Missing && photos != EntryKind::Folder) ||
                      (description != EntryKind::Missing && description != EntryKind::File);
        }
    } else if (copy != EntryKind::Missing) {
        damaged = true;
    }
    if (damaged) {
        // Once the damaged copy has moved away, the code below makes fresh folders under the free
        // name. If it cannot be moved, nothing is written.
        if (auto refused = set_aside_locked()) {
            out.refused = *refused;
            fault_ = out.refused;
            return out;
        }
    }
    Opened made = make_folder(folder_.get(), kCopy);
    if (made.fd) {
        out.copy = std::move(made.fd);
        made = make_folder(out.copy.get(), kPhotos);
        if (made.fd) out.photos = std::move(made.fd);
    }
    if (!out.photos) {
        // `made` holds the result of the last step tried, so the reason belongs to the copy folder
        // or to the photos folder, whichever failed.
        out.refused = made.error == ELOOP || made.error == ENOTDIR ? std::string(kDamaged) : os_error_text(made.error);
        fault_ = out.refused;
        out.copy.reset();
    }
    return out;
}

// Returns nothing on success and also when there is no copy to move; a value is the reason for
// failure. The move is a rename within the store's folder, so no contents are copied.
std::optional<std::string> RecoveryStore::set_aside_locked() {
    EntryKind kind = entry_kind(folder_.get(), kCopy);
    if (kind == EntryKind::Missing) return std::nullopt;
    std::string aside = set_aside_name(folder_.get());
    if (kind == EntryKind::Folder) {
        if (::renameat(folder_.get(), kCopy, folder_.get(), aside.c_str()) != 0) return os_error_text(errno);
    } else {
        // A link, a file or whatever it is goes as it is into a folder of its own.
        Opened into = make_folder(folder_.get(), aside);
        if (!into.fd) return os_error_text(into.error);
        // renameat moves a link itself, not its target. A link named "copy" ends up as, say,
        // set-aside-20261219T025103Z/copy.
        if (::renameat(folder_.get(), kCopy, into.fd.get(), kCopy) != 0) return os_error_text(errno);
    }
    sync_folder(folder_.get());
    return std::nullopt;
}

// The reason stays in fault_ without the prefix, and status() repeats it until a write_description
// succeeds. Finished photos alone do not clear it.
CommandReply RecoveryStore::write_failed(std::string reason) {
    fault_ = std::move(reason);
    return CommandReply::error(std::string(kWriteFailed) + fault_);
}

void RecoveryStore::abort_upload_locked() { upload_.reset(); }

CommandReply RecoveryStore::status() {
    std::lock_guard lock(mutex_);
    // copy_found() works on folder_, which is open only when the copy is kept, so kept() has to be
    // tested first.
    nlohmann::json reply = {{"kept", kept()}, {"found", kept() && copy_found()}};
    if (!fault_.empty()) reply["fault"] = fault_;
    return CommandReply::value(std::move(reply));
}

CommandReply RecoveryStore::begin_photo(std::uint64_t size) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    // Comes before the size check: even a refused request ends the transfer that was running.
    // There is at most one at a time.
    abort_upload_locked();
    if (size == 0 || size > kMaxRecoveryPhoto) return fail(kBadRequest);
    CopyFolders folders = prepare_copy_folders();
    if (!folders.refused.empty()) return CommandReply::error(std::string(kWriteFailed) + folders.refused);
    auto upload = std::make_unique<Upload>();
    // The final name is known only at the end; the temporary file lies beside it already.
    upload->temp = NewFileIn(folders.photos.get());
    if (!upload->temp.is_open()) return write_failed(os_error_text(upload->temp.error()));
    upload->photos = std::move(folders.photos);
    upload->size = size;
    // Set only after everything above succeeded. After a failed begin, photo_piece and end_photo
    // answer that no transfer is active.
    upload_ = std::move(upload);
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::photo_piece(std::span<const std::uint8_t> piece) {
    std::lock_guard lock(mutex_);
    if (!upload_) return fail(kNoUpload);
    // The subtraction cannot wrap, as `written` never exceeds `size`. For a photo of 20971520
    // bytes, a first piece of 16777216 leaves 4194304, and a second piece of one byte more is
    // refused. Any bad piece ends the transfer, and the photo must be begun again.
    if (piece.empty() || piece.size() > kMaxRecoveryPiece || piece.size() > upload_->size - upload_->written) {
        abort_upload_locked();
        return fail(kBadBlock);
    }
    if (int error = write_all(upload_->temp.file(), piece)) {
        abort_upload_locked();
        return write_failed(os_error_text(error));
    }
    upload_->hash.update(piece);
    upload_->written += piece.size();
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::end_photo() {
    std::lock_guard lock(mutex_);
    if (!upload_) return fail(kNoUpload);
    // Taken out of the member first, so the transfer is over whatever the result; an incomplete
    // photo cannot be continued after this call.
    std::unique_ptr<Upload> upload = std::move(upload_);
    if (upload->written != upload->size) return fail(kIncomplete);
    // The name comes from the bytes received here, not from the interface, which learns it from
    // the reply and puts it in the description.
    std::string sha = upload->hash.hex();
    // Written once: the same bytes under the same name are there already.
    switch (entry_kind(upload->photos.get(), sha)) {
    case EntryKind::File:
        break;
    case EntryKind::Missing:
        if (int error = upload->temp.commit(sha)) return write_failed(os_error_text(error));
        sync_folder(upload->photos.get());
        break;
    default:
        // Something else under the photo's name is not replaced.
        return write_failed(std::string(kDamaged));
    }
    return CommandReply::value({{"sha256", sha}});
}

CommandReply RecoveryStore::write_description(std::span<const std::uint8_t> json) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    if (json.size() > kMaxRecoveryDescription) return fail(kBadDescription);
    auto names = referenced_photos(json);
    if (!names) return fail(kBadDescription);
    CopyFolders folders = prepare_copy_folders();
    if (!folders.refused.empty()) return CommandReply::error(std::string(kWriteFailed) + folders.refused);
    // Checked before anything is written, so a refusal leaves the previous description in force. A
    // missing photo is the request's error and does not set fault_.
    for (const auto& name : *names)
        if (entry_kind(folders.photos.get(), name) != EntryKind::File) return fail(kPhotoMissing);

    NewFileIn temp(folders.copy.get());
    if (!temp.is_open()) return write_failed(os_error_text(temp.error()));
    if (int error = write_all(temp.file(), json)) return write_failed(os_error_text(error));
    if (int error = temp.commit(kDescription)) return write_failed(os_error_text(error));
    sync_folder(folders.copy.get());
    fault_.clear();

    // Only after the new description is in place: a crash in between leaves surplus photos, not a
    // description whose photos are gone. A finished photo must therefore be named by the next
    // description, or it is deleted here and has to be sent again.
    remove_photos(folders.photos.get(), *names);
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::read_description() {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    if (entry_kind(folder_.get(), kCopy) == EntryKind::Missing) return fail(kNone);
    Opened copy = open_folder(folder_.get(), kCopy);
    if (!copy.fd) return fail(kDamaged);
    Opened file = open_regular(copy.fd.get(), kDescription, O_RDONLY);
    if (!file.fd) {
        if (file.not_regular) return fail(kDamaged);
        return file.error == ENOENT ? fail(kNone) : fail(kReadFailed, file.error);
    }
    struct stat st {};
    // The size is checked before memory is taken for it.
    if (::fstat(file.fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kMaxRecoveryDescription)
        return fail(kDamaged);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    // A short read shrinks the buffer, and the cut-off JSON then fails to parse and is answered as
    // damaged. An empty file goes the same way.
    bytes.resize(read_at(file.fd.get(), bytes.data(), bytes.size(), 0));
    // Every photo it names is there, as a file: a copy that cannot be restored is not offered.
    auto names = referenced_photos(bytes);
    if (!names) return fail(kDamaged);
    EntryKind photos_kind = entry_kind(copy.fd.get(), kPhotos);
    // The photos folder may be missing only when the description names no photos; anything but a
    // folder in its place is damage in either case.
    if (photos_kind != EntryKind::Folder && (photos_kind != EntryKind::Missing || !names->empty())) return fail(kDamaged);
    if (!names->empty()) {
        Opened photos = open_folder(copy.fd.get(), kPhotos);
        if (!photos.fd) return fail(kDamaged);
        for (const auto& name : *names)
            if (entry_kind(photos.fd.get(), name) != EntryKind::File) return fail(kDamaged);
    }
    return CommandReply::raw(std::move(bytes));
}

CommandReply RecoveryStore::read_photo(const std::string& sha256, std::uint64_t offset) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    if (!is_sha256_hex(sha256)) return fail(kBadRequest);
    Opened copy = open_folder(folder_.get(), kCopy);
    if (!copy.fd) return copy.error == ENOENT ? fail(kPhotoMissing) : fail(kDamaged);
    Opened photos = open_folder(copy.fd.get(), kPhotos);
    if (!photos.fd) return photos.error == ENOENT ? fail(kPhotoMissing) : fail(kDamaged);
    Opened file = open_regular(photos.fd.get(), sha256, O_RDONLY);
    if (!file.fd) {
        if (file.not_regular) return fail(kDamaged);
        return file.error == ENOENT ? fail(kPhotoMissing) : fail(kReadFailed, file.error);
    }
    int fd = file.fd.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(kDamaged);
    auto size = static_cast<std::uint64_t>(st.st_size);
    // An offset equal to the size is allowed and yields an empty reply; only one beyond the end is
    // refused.
    if (offset > size) return fail(kBadRequest);
    if (offset == 0) {
        // Bytes that do not match their name are not the photo that was kept.
        Sha256 hash;
        std::vector<std::uint8_t> buffer(1 << 20);
        for (std::uint64_t at = 0; at < size;) {
            std::size_t got = read_at(fd, buffer.data(), buffer.size(), at);
            // A file that turns out shorter than its stated size ends the loop, and the digest
            // then does not match.
            if (got == 0) break;
            hash.update(std::span(buffer.data(), got));
            at += got;
        }
        if (hash.hex() != sha256) return fail(kDamaged);
    }
    // A photo of 20971520 bytes comes as 16777216 bytes from offset 0 and 4194304 from offset
    // 16777216. Only the read from 0 compares the digest, so a reader should start there.
    std::uint64_t length = std::min<std::uint64_t>(kMaxRecoveryPiece, size - offset);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    bytes.resize(read_at(fd, bytes.data(), bytes.size(), offset));
    if (bytes.size() != length) return fail(kDamaged);
    return CommandReply::raw(std::move(bytes));
}

CommandReply RecoveryStore::discard(RecoveryPhotos photos) {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    abort_upload_locked();
    // Only what this store wrote goes; anything else in the copy's place stays as it is.
    Opened copy = open_folder(folder_.get(), kCopy);
    // Nothing there, or something that does not open as a folder, counts as discarded already.
    if (!copy.fd) return CommandReply::value(nullptr);
    if (entry_kind(copy.fd.get(), kDescription) == EntryKind::File && ::unlinkat(copy.fd.get(), kDescription, 0) == 0)
        sync_folder(copy.fd.get());
    // With Keep the photos stay without a description. If the process ends before a new one is
    // written, the next start sets them aside in tidy().
    if (photos == RecoveryPhotos::Delete) {
        Opened folder = open_folder(copy.fd.get(), kPhotos);
        if (folder.fd) remove_photos(folder.fd.get());
    }
    return CommandReply::value(nullptr);
}

CommandReply RecoveryStore::set_aside() {
    std::lock_guard lock(mutex_);
    if (!kept()) return fail(kNotKept);
    abort_upload_locked();
    // Succeeds as well when there is no copy. A failure goes into the reply only, not into fault_.
    if (auto refused = set_aside_locked()) return CommandReply::error(std::string(kWriteFailed) + *refused);
    return CommandReply::value(nullptr);
}

void RecoveryStore::abort_photo() {
    std::lock_guard lock(mutex_);
    abort_upload_locked();
}

void RecoveryStore::exit_cleanup() { abort_photo(); }

}  // namespace merkalo
