/*
 * Runs one export at a time as a session in slot_, guarded by lock_. begin() opens the folder and
 * fills the slot; photo() either copies a photo from its source or leaves it in the slot for
 * block() and photo_end(). Both ways meet in complete(), which compares the digest, places the
 * file and adds its checksum line. finish() takes the session out and writes those lines. A
 * refused or failed photo empties the slot, so later calls find no export until begin() runs
 * again.
 */
#include "core/export_session.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "core/export_names.h"
#include "core/host_texts.h"
#include "core/save_target.h"
#include "core/sha256.h"
#include "core/stale_temp_files.h"

namespace merkalo {

namespace {

constexpr std::string_view kBusy = "Ein Export läuft bereits.";
constexpr std::string_view kNoExport = "Kein Export aktiv. Bitte erneut exportieren.";
constexpr std::string_view kAddress = "Bitte wählen Sie einen lokalen Ordner, keine Adresse.";
constexpr std::string_view kBadName = "Ungültiger Dateiname.";
constexpr std::string_view kBadRequest = "Ungültige Exportanfrage.";
constexpr std::string_view kIncomplete = "Foto unvollständig übertragen. Bitte erneut exportieren.";
constexpr std::string_view kFolderFailed = "Export fehlgeschlagen: ";

CommandReply fail(std::string_view text) { return CommandReply::error(std::string(text)); }

// Read in pieces no larger than a save's block.
constexpr std::uint64_t kCopyPiece = 16 * 1024 * 1024;

}  // namespace

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this session.
ExportSession::ExportSession(ExportSession&& other) noexcept
    : folder(std::exchange(other.folder, -1)), sums(std::move(other.sums)), photo(std::move(other.photo)) {}

ExportSession::~ExportSession() {
    photo.reset();  // its temporary file goes while the folder is still open
    if (folder >= 0) ::close(folder);
}

// Ends the export and passes the reply through. The caller holds lock_, and references into slot_
// dangle afterwards.
CommandReply ExportSessions::drop(CommandReply reply) {
    slot_.reset();
    return reply;
}

CommandReply ExportSessions::begin(FolderDialog& dialog) {
    // Held until begin() returns, so a second call during the dialog is refused at once instead of
    // queueing another dialog.
    std::unique_lock begin(begin_lock_, std::try_to_lock);
    if (!begin.owns_lock()) return fail(kBusy);
    {
        // lock_ is released again before the dialog, so that the other commands and exit_cleanup()
        // need not wait for the user. The previous export ends here even if the dialog is then
        // cancelled.
        std::lock_guard lock(lock_);
        slot_.reset();
    }
    FolderDialogAnswer answer = dialog.ask(std::string(kExportTitle));
    if (answer.kind == FolderDialogAnswer::Kind::Cancelled) return CommandReply::value(false);
    if (answer.kind == FolderDialogAnswer::Kind::Address || !answer.path.starts_with('/')) return fail(kAddress);

    TargetCheck checked = check_folder(answer.path);
    if (!checked.ok()) return fail(checked.message);
    ExportSession session;
    session.folder = ::open(checked.target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (session.folder < 0) return fail(std::string(kFolderFailed) + os_error_text(errno));
    // What a killed save or export left here before.
    remove_stale_temp_files(session.folder, {static_cast<std::int64_t>(std::time(nullptr))});

    std::lock_guard lock(lock_);
    // The program may have begun to exit while the dialog was open. Checked under the lock that
    // exit_cleanup() takes, so no session enters the slot after it; the local session closes its
    // folder itself.
    if (exited_) return fail(texts::save_interrupted);
    slot_.emplace(std::move(session));
    return CommandReply::value(true);
}

CommandReply ExportSessions::photo(const std::string& name, std::uint64_t size, const std::string& fingerprint,
                                   std::optional<ExportSource> source) {
    std::lock_guard lock(lock_);
    if (!slot_) return fail(kNoExport);
    auto cleaned = clean_export_name(name);
    if (!cleaned) return drop(fail(kBadName));
    // Accepts 1 to 33,554,432 bytes; an empty photo is refused.
    if (size == 0 || size > kMaxExportPhoto || !is_sha256_hex(fingerprint)) return drop(fail(kBadRequest));

    auto created = ExportFile::create(slot_->folder);
    if (!created.file) return drop(fail(std::string(texts::save_failed) + os_error_text(created.error)));
    slot_->photo.reset();  // one left unfinished is thrown away
    ExportPhoto photo{*cleaned, size, fingerprint, std::move(*created.file)};
    if (!source) {
        slot_->photo.emplace(std::move(photo));
        return CommandReply::value(false);
    }
    // A photo of 20 MiB is read as 16 MiB and then 4 MiB. lock_ stays held throughout, so abort()
    // and exit_cleanup() wait for the copy.
    for (std::uint64_t at = 0; at < size; at += kCopyPiece) {
        auto bytes = read_unchanged(source->file, source->offset + at, std::min(kCopyPiece, size - at));
        if (!bytes || bytes->size() != std::min(kCopyPiece, size - at)) {
            // Changed since it was chosen: the page sends the bytes it holds.
            photo.file.cleanup();
            return CommandReply::value(false);
        }
        if (auto error = photo.file.write(std::span<const std::uint8_t>(*bytes))) {
            photo.file.cleanup();  // while the folder is open
            return drop(fail(*error));
        }
    }
    return complete(photo);
}

CommandReply ExportSessions::block(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(lock_);
    if (!slot_) return fail(kNoExport);
    auto& photo = slot_->photo;
    // The subtraction cannot wrap, because each accepted block was at most the rest: with 60 of
    // 100 bytes written, 40 more fit and 41 end the export.
    if (!photo || bytes.empty() || bytes.size() > photo->size - photo->file.written()) return drop(fail(texts::bad_block));
    if (auto error = photo->file.write(bytes)) return drop(fail(*error));
    return CommandReply::value(nullptr);
}

CommandReply ExportSessions::photo_end() {
    std::lock_guard lock(lock_);
    if (!slot_) return fail(kNoExport);
    if (!slot_->photo || slot_->photo->file.written() != slot_->photo->size) return drop(fail(kIncomplete));
    // Moved out of the slot first: complete() may empty slot_ through drop(), which would destroy
    // the photo it is still using.
    ExportPhoto photo = std::move(*slot_->photo);
    slot_->photo.reset();
    return complete(photo);
}

// Needs lock_ held, a session in slot_ and a photo that lives outside it.
CommandReply ExportSessions::complete(ExportPhoto& photo) {
    const std::string digest = photo.file.digest();
    if (digest != photo.fingerprint) {
        photo.file.cleanup();  // while the folder is open
        return drop(fail("Export abgebrochen: Die geschriebenen Bytes von „" + photo.name +
                         "“ stimmen nicht mit dem Fingerabdruck des Fotos überein. Bitte erneut exportieren."));
    }
    auto placed = photo.file.place(photo.name);
    if (!placed.message.empty()) return drop(fail(placed.message));
    // Uses the name the file really got: if "Foto.jpg" was taken, the line says "Foto (2).jpg", or
    // the check would read the wrong file.
    slot_->sums.push_back(sums_line(digest, placed.name));
    return CommandReply::value(placed.name);
}

CommandReply ExportSessions::finish() {
    // Declared before the checksum file, so it is destroyed after it: on a failure the temporary
    // file goes while the folder is still open.
    std::optional<ExportSession> taken;
    {
        std::lock_guard lock(lock_);
        // The slot is emptied whatever follows, so finish() cannot be repeated after a failure,
        // and the writing below runs without lock_.
        if (slot_) taken.emplace(std::move(*slot_));
        slot_.reset();
    }
    if (!taken) return fail(kNoExport);
    // A photo begun but not ended refuses the whole finish; photos already placed stay in the
    // folder.
    if (taken->photo) return fail(kIncomplete);
    auto created = ExportFile::create(taken->folder);
    if (!created.file) return fail(std::string(texts::save_failed) + os_error_text(created.error));
    std::string text;
    for (const auto& line : taken->sums) text += line;
    if (auto error = created.file->write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return fail(*error);
    // This name can be numbered too, which is why the reply carries the one it got.
    auto placed = created.file->place(std::string(kSumsName));
    if (!placed.message.empty()) return fail(placed.message);
    // The new names themselves on the disk, not only the files' data.
    ::fsync(taken->folder);
    return CommandReply::value(nlohmann::json{{"photos", taken->sums.size()}, {"sums", placed.name}});
}

// Succeeds with or without an export; photos already placed are kept.
CommandReply ExportSessions::abort() {
    std::lock_guard lock(lock_);
    slot_.reset();
    return CommandReply::value(nullptr);
}

// exited_ stays set, so a begin() still waiting in its dialog cannot start an export afterwards.
void ExportSessions::exit_cleanup() {
    std::lock_guard lock(lock_);
    exited_ = true;
    slot_.reset();
}

}  // namespace merkalo
