#include "core/save_session.h"
#include "core/host_texts.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/save_name.h"
#include "core/save_target.h"

namespace merkalo {

namespace {

constexpr std::string_view kNoSession = "Kein Speichervorgang aktiv. Bitte erneut speichern.";
constexpr std::string_view kBadFile = "Datei unvollständig oder falscher Dateityp. Bitte erneut erstellen.";
constexpr std::string_view kBusy = "Ein Speichervorgang läuft bereits.";
constexpr std::string_view kAddress = "Bitte wählen Sie eine lokale Datei, keine Adresse.";
constexpr std::string_view kNoCurrentFile = "Das Projekt hat noch keine Datei. Bitte wählen Sie „Speichern unter …“.";

CommandReply fail(std::string_view text) { return CommandReply::error(std::string(text)); }

// Text after the last "." of the final component; none when there is no "." or the only
// one is the component's first character.
std::optional<std::string_view> extension_of(std::string_view path) {
    // Without a slash, rfind gives npos, and npos + 1 is 0, so the whole text is the name.
    std::string_view name = path.substr(path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

SaveSessions::SaveSessions() : SaveSessions(write_block) {}
SaveSessions::SaveSessions(BlockWriter writer) : writer_(std::move(writer)) {}
// Waiting blocks get their answer before the session is destroyed.
SaveSessions::~SaveSessions() { exit_cleanup(); }

CommandReply SaveSessions::begin(const SaveRequest& request, SaveDialog& dialog) {
    const SaveKind kind = request.kind;
    const std::optional<std::string> current = current_ ? current_->path() : std::nullopt;
    if (request.in_place && !current) return fail(kNoCurrentFile);
    std::unique_lock begin(begin_lock_, std::try_to_lock);
    if (!begin.owns_lock()) return fail(kBusy);
    {
        // An unfinished earlier save ends here, even if the user now cancels.
        std::lock_guard lock(session_lock_);
        drop(fail(texts::save_interrupted));
    }

    // In place only while the file may still be written as it is; a link, a folder or a file
    // without a write bit in its place brings the dialog instead, and so does a version 1 file,
    // whose name does not say what would then be in it.
    const SaveKindInfo& info = save_kind_info(kind);
    const auto has_extension = [&](const std::string& path) {
        auto extension = extension_of(path);
        return extension && equal_ignoring_ascii_case(*extension, info.extension);
    };
    TargetCheck checked = request.in_place ? check_target(*current) : TargetCheck{};
    if (!request.in_place || !has_extension(*current) || !checked.ok()) {
        SaveDialogRequest asked{std::string(info.dialog_title), std::string(info.proposed_name),
                                std::string(info.label), std::string(info.extension), {}};
        if (current) asked.proposed_name = save_name_like(*current, kind);
        else if (!request.proposed_name.empty()) asked.proposed_name = clean_save_name(request.proposed_name, kind);
        if (auto folder = folders_ ? folders_->last(kind) : std::nullopt) asked.folder = *folder;
        else if (current) asked.folder = folder_of(*current);
        SaveDialogAnswer answer = dialog.ask(asked);
        if (answer.kind == SaveDialogAnswer::Kind::Cancelled) return CommandReply::value(false);
        if (answer.kind == SaveDialogAnswer::Kind::Address) return fail(kAddress);

        if (!answer.path.starts_with('/') || !has_extension(answer.path))
            return fail("Bitte verwenden Sie die Dateiendung ." + std::string(info.extension) + ".");

        checked = check_target(answer.path);
        if (!checked.ok()) return fail(checked.message);
    }

    PendingFile::Created created = PendingFile::create(std::move(checked.target));
    if (!created.file) return fail(std::string(texts::save_failed) + os_error_text(created.error));
    SaveSession session{.temp = std::move(*created.file), .kind = kind};

    std::lock_guard lock(session_lock_);
    // After the exit clean-up a stored session would outlive the process; it is dropped here.
    if (exited_) return fail(texts::save_interrupted);
    drop(fail(texts::save_interrupted));
    slot_ = std::move(session);
    return CommandReply::value(true);
}

// The caller must hold session_lock_. Any reference into the slot is dead afterwards, so callers
// return at once; the reply is handed back to make that one statement. With an empty slot it just
// returns the reply.
CommandReply SaveSessions::drop(CommandReply reply) {
    if (slot_) {
        for (auto& [offset, waiting] : slot_->waiting) waiting.reply(reply);
        slot_.reset();
    }
    return reply;
}

std::optional<CommandReply> SaveSessions::append(SaveSession& s, std::span<const std::uint8_t> block) {
    const SaveKindInfo& info = save_kind_info(s.kind);
    const std::size_t n = block.size();

    if (n < 1 || n > kMaxSaveBlock) return drop(fail(texts::bad_block));
    if (s.written == 0 && (n < info.head.size() || std::memcmp(block.data(), info.head.data(), info.head.size()) != 0))
        return drop(fail(kBadFile));
    if (s.written + n > info.max_size) return drop(fail(info.size_message));
    if (s.kind == SaveKind::Text && !s.text.feed(block)) return drop(fail(kBadFile));

    std::optional<std::string> error;
    try {
        error = writer_(s.temp.file(), block);
    } catch (...) {
        // Part of the block may be in the file without being counted: never let it be finished.
        drop(fail(texts::save_interrupted));
        throw;
    }
    if (error) return drop(fail(*error));
    // The disk starts on this block now instead of on all of them at the final sync.
    start_writeback(s.temp.file(), s.written, n);

    s.written += n;
    const std::size_t take = std::min(n, kSaveTailSize);
    const std::size_t keep = std::min(s.tail_size, kSaveTailSize - take);
    std::memmove(s.tail.data(), s.tail.data() + (s.tail_size - keep), keep);
    std::memcpy(s.tail.data() + keep, block.data() + (n - take), take);
    s.tail_size = keep + take;
    return std::nullopt;
}

void SaveSessions::write_waiting() {
    while (slot_ && !slot_->waiting.empty() && slot_->waiting.begin()->first <= slot_->written) {
        // Taken out of the map first, so that a drop does not answer this block a second time and
        // its bytes and reply outlive the session.
        auto next = slot_->waiting.extract(slot_->waiting.begin());
        // Happens when a block without an offset ran into a waiting one: with 80 bytes written and
        // a block waiting at 100, a plain block of 40 moves `written` to 120.
        if (next.key() < slot_->written) {  // overlaps what is written
            next.mapped().reply(drop(fail(texts::bad_block)));
            return;
        }
        if (auto failure = append(*slot_, next.mapped().bytes)) return next.mapped().reply(*failure);
        next.mapped().reply(CommandReply::value(nullptr));
    }
}

CommandReply SaveSessions::chunk(std::span<const std::uint8_t> block) {
    std::lock_guard lock(session_lock_);
    if (!slot_) return fail(kNoSession);
    if (auto failure = append(*slot_, block)) return *failure;
    // This block's success stands even if a waiting block now fails; that one's caller gets the
    // error and later calls find no session.
    write_waiting();
    return CommandReply::value(nullptr);
}

void SaveSessions::chunk_at(std::uint64_t offset, BodyBytes block, ReplyFn reply) {
    std::lock_guard lock(session_lock_);
    if (!slot_) return reply(fail(kNoSession));
    SaveSession& s = *slot_;
    if (offset < s.written || block.empty() || block.size() > kMaxSaveBlock) return reply(drop(fail(texts::bad_block)));
    const SaveKindInfo& info = save_kind_info(s.kind);
    // Written as a subtraction because the offset may be close to the 64-bit limit. Past this line
    // offset + size is at most max_size, so the sums below cannot wrap.
    if (offset > info.max_size || block.size() > info.max_size - offset) return reply(drop(fail(info.size_message)));
    // Blocks never share a byte with one already waiting.
    auto after = s.waiting.lower_bound(offset);
    // Only the two neighbours need a look. With a block waiting at 100 to 149, a new one at 150
    // fits, one at 140 hits the block before it, and 20 bytes at 90 hit the block after it. The
    // same offset twice counts as an overlap too.
    bool overlaps = after != s.waiting.end() && offset + block.size() > after->first;
    if (after != s.waiting.begin()) {
        auto before = std::prev(after);
        overlaps = overlaps || before->first + before->second.bytes.size() > offset;
    }
    if (overlaps) return reply(drop(fail(texts::bad_block)));
    if (offset > s.written) {
        // The block that is next in line is not counted here; a ninth one ahead of a gap ends the
        // session.
        if (s.waiting.size() >= kMaxWaitingBlocks) return reply(drop(fail(texts::bad_block)));
        s.waiting.emplace(offset, WaitingBlock{std::move(block), std::move(reply)});
        return;
    }
    if (auto failure = append(s, block)) return reply(*failure);
    // Sent before the waiting blocks are written, so answers go out in file order.
    reply(CommandReply::value(nullptr));
    write_waiting();
}

// Gives the same answer whether or not a session is open.
CommandReply SaveSessions::refuse_oversized_block() {
    std::lock_guard lock(session_lock_);
    return drop(fail(texts::bad_block));
}

CommandReply SaveSessions::finish() {
    std::optional<SaveSession> taken;
    {
        std::lock_guard lock(session_lock_);
        // A block still missing: the file would have a gap.
        if (slot_ && !slot_->waiting.empty()) return drop(fail(kBadFile));
        taken.swap(slot_);
    }
    if (!taken) return fail(kNoSession);
    SaveSession& s = *taken;

    std::string_view tail(reinterpret_cast<const char*>(s.tail.data()), s.tail_size);
    if (!save_end_ok(s.kind, tail, s.written)) return fail(kBadFile);  // dropping `taken` deletes the file
    if (s.kind == SaveKind::Text && !s.text.complete()) return fail(kBadFile);
    // A saved report or project is the user's file, to be shared like any other.
    if (auto message = s.temp.commit(FileAccess::UserFile)) return fail(*message);
    const std::string& target = s.temp.target();
    if (auto type = mime_type_of(s.kind); recent_ && type) recent_->note(target, *type);
    if (last_) last_->note({target, s.kind});
    if (folders_) folders_->remember(s.kind, folder_of(target));
    if (s.kind == SaveKind::Merkalobilder && current_) current_->set(target);
    // Stamped at once: from now on only a change by someone else moves the stamp.
    if (s.kind == SaveKind::Merkalobilder && keep_saved_)
        if (auto stamp = stamp_of_path(target); stamp && stamp->size == s.written) keep_saved_({target, *stamp});
    return CommandReply::value(nullptr);
}

// Succeeds with no session open as well; blocks still waiting are told there is no session.
CommandReply SaveSessions::abort() {
    std::lock_guard lock(session_lock_);
    drop(fail(kNoSession));
    return CommandReply::value(nullptr);
}

void SaveSessions::exit_cleanup() {
    std::lock_guard lock(session_lock_);
    // Set under the same lock as the drop: a begin still running either stored its session before
    // and loses it here, or sees the flag and stores nothing.
    exited_ = true;
    drop(fail(texts::save_interrupted));
}

}  // namespace merkalo
