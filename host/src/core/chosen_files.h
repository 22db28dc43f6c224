#pragma once
// Files the user chose in the host's Open dialog, dropped or handed to the program, each with
// what it was when chosen, so that a save can take a chosen photo's bytes from its file instead
// of through the page. The page names them by choice number and position; a path never comes
// from the page. Knows nothing of the toolkit.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/body_bytes.h"

namespace merkalo {

// What changes with a file's content: any write, and any reset of the modification time, moves
// the status change time, which no program can set.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_s = 0, modified_ns = 0;
    std::int64_t changed_s = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; none for anything else or when it cannot be read.
std::optional<FileStamp> stamp_of_path(const std::string& path);
std::optional<FileStamp> stamp_of_descriptor(int fd);

struct ChosenFile {
    std::string path;
    FileStamp stamp;
};

class ChosenFiles {
public:
    // `kept` files are kept over all choices; the oldest choices are forgotten beyond it, and
    // their photos are then saved through the page.
    explicit ChosenFiles(std::size_t kept = 100'000) : kept_(kept) {}

    // Keeps one choice, in the dialog's order, and answers its number (1, 2, ...).
    std::uint32_t add(std::vector<ChosenFile> files);
    // The newest choice the page has not asked for yet, once: [number, [[base name, size], ...]];
    // null when there is none.
    nlohmann::json take_newest();
    std::optional<ChosenFile> find(std::uint32_t choice, std::uint64_t index) const;

    // The project file chosen last in the page's project chooser ("Öffnen"); any other answer of
    // that chooser forgets it. It becomes a recent file only once the page reports it open.
    void choose_project(std::string path);
    void forget_project();
    // The chosen project, once; none when none was chosen or it was taken already.
    std::optional<std::string> take_project();

private:
    struct Choice {
        std::uint32_t number;
        std::vector<ChosenFile> files;
    };
    const std::size_t kept_;
    mutable std::mutex mutex_;
    std::uint32_t next_ = 1;
    std::uint32_t asked_ = 0;  // the newest number the page has asked for
    std::size_t files_ = 0;
    std::deque<Choice> choices_;
    std::optional<std::string> project_;
};

// `length` bytes from `offset` of a chosen file, read only if the file is still the one chosen
// (its stamp unchanged before and after the read); none otherwise.
std::optional<BodyBytes> read_unchanged(const ChosenFile& file, std::uint64_t offset, std::uint64_t length);

}  // namespace merkalo
