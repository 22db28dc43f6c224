// The recent files get what the program saved or opened, and only regular files: a folder, a FIFO
// or a device announced as a file is nothing the desktop could open again.
#include "core/recent_files.h"
#include "core/file_read.h"

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "save_test_fakes.h"
#include "save_test_support.h"

namespace merkalo {
namespace {

using test::describe;
using test::json_call;

class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_recent_files([this](const std::string& path, std::string_view type) { noted.emplace_back(path, type); });
    }
    void TearDown() override {
        set_recent_files({});
        forget_chosen_project();
    }

    test::ScratchFolder dir;
    std::vector<std::pair<std::string, std::string>> noted;
};

TEST_F(RecentFilesTest, FileOpenedNotesOnlyARegularFile) {
    test::write_file(dir / "Befund.merkalobilder", "MerkaloBilder/2\n");
    ::symlink((dir / "Befund.merkalobilder").c_str(), (dir / "link.merkalobilder").c_str());
    ::mkdir((dir / "ordner.merkalobilder").c_str(), 0755);
    ::mkfifo((dir / "pipe.merkalobilder").c_str(), 0644);
    struct Case {
        std::string path;
        bool noted;
    } cases[] = {
        {dir / "Befund.merkalobilder", true},
        {dir / "link.merkalobilder", true},  // a link to a project opens that project
        {dir / "ordner.merkalobilder", false},
        {dir / "pipe.merkalobilder", false},
        {"/dev/null", false},
        {dir / "weg.merkalobilder", false},
    };
    DropBatches batches;
    for (const auto& c : cases) {
        noted.clear();
        std::uint32_t batch = batches.add({c.path});
        auto call = json_call("file_opened", R"({"batch":)" + std::to_string(batch) + R"(,"index":0})");
        EXPECT_EQ(describe(file_opened(call, batches)), "null") << c.path;
        EXPECT_EQ(noted.size(), c.noted ? 1u : 0u) << c.path;
        if (c.noted && !noted.empty()) {
            EXPECT_EQ(noted[0], std::pair(c.path, std::string(project_mime_type)));
        }
    }
}

TEST_F(RecentFilesTest, ChosenProjectIsNotedOnceAndOnlyWhenItIsAFile) {
    test::write_file(dir / "Befund.merkalobilder", "MerkaloBilder/2\n");
    ::mkdir((dir / "ordner").c_str(), 0755);
    remember_chosen_project(dir / "ordner");
    EXPECT_TRUE(note_chosen_project());
    EXPECT_TRUE(noted.empty());
    remember_chosen_project(dir / "Befund.merkalobilder");
    EXPECT_TRUE(note_chosen_project());
    EXPECT_FALSE(note_chosen_project());
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].first, dir / "Befund.merkalobilder");
}

}  // namespace
}  // namespace merkalo
