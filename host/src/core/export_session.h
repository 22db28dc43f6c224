#pragma once
// The one export of the original photos: the folder chosen in the folder dialog, each photo
// written there as a file of its own (copied by the host from the file it was chosen from, or
// sent by the page in blocks), its SHA-256 taken as it is written and compared with the page's
// fingerprint, and at the end a SHA256SUMS file over all of them. Replies are the commands'.
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/chosen_files.h"
#include "core/command.h"
#include "core/export_file.h"
#include "core/folder_dialog.h"

namespace merkalo {

inline constexpr std::size_t kMaxExportPhoto = 33'554'432;  // the project's limit of one photo
inline constexpr std::string_view kExportTitle = "Originalfotos exportieren";
inline constexpr std::string_view kSumsName = "SHA256SUMS";

// One photo on its way: what the page said it is, and its file so far.
struct ExportPhoto {
    std::string name;
    std::uint64_t size = 0;
    std::string fingerprint;
    ExportFile file;
};

// Where the host finds a photo's bytes itself: a chosen file, from `offset` on.
struct ExportSource {
    ChosenFile file;
    std::uint64_t offset = 0;
};

struct ExportSession {
    int folder = -1;  // owned
    std::vector<std::string> sums;  // the lines, in the order the photos were written
    std::optional<ExportPhoto> photo;
    ExportSession() = default;
    ExportSession(ExportSession&& other) noexcept;
    ExportSession& operator=(ExportSession&&) = delete;
    ~ExportSession();
};

class ExportSessions {
public:
    ExportSessions() = default;
    ExportSessions(const ExportSessions&) = delete;
    ExportSessions& operator=(const ExportSessions&) = delete;

    // The folder dialog; true once a folder is open for the export, false when cancelled.
    CommandReply begin(FolderDialog& dialog);
    // A photo under `name` (cleaned here) of `size` bytes whose SHA-256 the page gives. With
    // `source` the host copies it from that file and replies true once it is written; false when
    // that file is no longer as chosen (or without one): its bytes are then awaited through block().
    CommandReply photo(const std::string& name, std::uint64_t size, const std::string& fingerprint,
                       std::optional<ExportSource> source);
    CommandReply block(std::span<const std::uint8_t> bytes);
    // The photo sent in blocks is complete: written under its name, or the export ends.
    CommandReply photo_end();
    // SHA256SUMS written; replies the number of photos.
    CommandReply finish();
    CommandReply abort();
    void exit_cleanup();

private:
    // Checks the digest and gives the file its name; the failure ends the export.
    CommandReply complete(ExportPhoto& photo);
    CommandReply drop(CommandReply reply);

    std::mutex lock_;
    std::mutex begin_lock_;
    std::optional<ExportSession> slot_;
    bool exited_ = false;
};

}  // namespace merkalo
