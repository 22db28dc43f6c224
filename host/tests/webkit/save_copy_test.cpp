// Photos chosen in the Open dialog or handed to the program, and those of a project opened
// there, are copied by the host from their files when the project is saved; a file changed or gone since it was chosen gives
// the page's own bytes in its place, so that the saved project always holds what was taken in.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "open_dialog.h"
#include "shell/gtk_file_handover.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::OpenDialog;
using test::wait_in_page;

void make_jpeg(const std::string& path, const char* colour) {
    const gchar* argv[] = {"/usr/bin/convert", "-size", "64x48", colour, "-quality", "90", path.c_str(), nullptr};
    gint status = 0;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                             nullptr, &status, nullptr) &&
                g_spawn_check_wait_status(status, nullptr))
        << path;
}

// The answers of the host's save_copy calls in the order of their places in the file, noted on
// their way to the page (they arrive in any order).
class CopyAnswers {
public:
    explicit CopyAnswers(Harness& h) {
        CommandSpec original = *h.commands().find("save_copy");
        h.commands().add("save_copy", {original.max_body, [this, original](CommandCall call, ReplyFn reply) {
                              const auto at = json::parse(call.body.begin(), call.body.end()).at("at").get<std::uint64_t>();
                              original.run(std::move(call), [this, reply, at](CommandReply r) {
                                  {
                                      std::lock_guard lock(mutex_);
                                      answers_[at] = r.kind == CommandReply::Kind::Json ? r.json : json(r.text);
                                  }
                                  reply(std::move(r));
                              });
                          }});
    }
    json take() {
        std::lock_guard lock(mutex_);
        json in_order = json::array();
        for (auto& [at, answer] : answers_) in_order.push_back(answer);
        answers_.clear();
        return in_order;
    }

private:
    std::mutex mutex_;
    std::map<std::uint64_t, json> answers_;
};

// "Speichern unter …" to `target` ("Speichern" would write to the file saved before without asking).
void save(Harness& h, const std::string& target) {
    h.dialog().answer_path(target);
    h.eval(R"JS(
      document.getElementById('notification').hidden = true;
      document.getElementById('save-as').click();
    )JS");
    EXPECT_EQ(wait_in_page(h, "!document.getElementById('notification').hidden && "
                              "document.getElementById('notification-text').textContent"),
              "Datei gespeichert.");
}

// The project file the page writes from the bytes it keeps, as a binary string.
std::string kept_project(Harness& h) {
    return h.eval(R"JS(
      const app = await import('./app.js');
      const writes = [];
      await app.writeProject(app.prepareProject(), async (bytes) => { writes.push(bytes.slice()); });
      let text = '';
      for (const w of writes) for (const b of w) text += String.fromCharCode(b);
      return btoa(text);
    )JS").get<std::string>();
}

std::string base64(const std::string& bytes) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    return text;
}

// `bytes` written over `path` as another program would a moment later: written again until the
// file system's clock has stepped past the time the file had.
void write_later(const std::string& path, const std::string& bytes) {
    const auto before = std::filesystem::last_write_time(path);
    do {
        std::this_thread::yield();
        test::write_file(path, bytes);
    } while (std::filesystem::last_write_time(path) == before);
}

// One byte of the photo changed by another program, its size kept.
void change_in_place(const std::string& path) {
    std::string changed = test::read_file(path);
    changed[changed.size() / 2] ^= 0x5a;
    write_later(path, changed);
}

// Three photos taken in through "Fotos hinzufügen".
void take_in(Harness& h, const std::vector<std::string>& photos) {
    const char* colours[] = {"xc:#336699", "xc:#993366", "xc:#669933"};
    for (size_t i = 0; i < photos.size(); ++i) make_jpeg(photos[i], colours[i % 3]);
    OpenDialog dialog(photos);
    h.eval("document.getElementById('add').click();");
    ASSERT_TRUE(h.wait_until([&] { return dialog.done(); }));
    ASSERT_EQ(wait_in_page(h, "app.state.photos.length === " + std::to_string(photos.size())), true);
}

TEST(SaveCopy, ChosenPhotosAreCopiedByTheHostAndChangedOnesComeFromThePage) {
    test::ScratchFolder dir;
    const std::vector<std::string> photos = {dir / "a.jpg", dir / "b.jpg", dir / "c.jpg"};
    Harness h;
    take_in(h, photos);
    const std::string kept = kept_project(h);
    CopyAnswers copies(h);

    // One changed in place with its size kept, one gone: the project keeps what was taken in.
    change_in_place(photos[1]);
    ASSERT_EQ(std::remove(photos[2].c_str()), 0);
    save(h, dir / "eins.merkalobilder");
    EXPECT_EQ(copies.take(), json::parse("[true, false, false]"));
    EXPECT_EQ(base64(test::read_file(dir / "eins.merkalobilder")), kept);

    // From then on the photos come from the file saved.
    save(h, dir / "zwei.merkalobilder");
    EXPECT_EQ(copies.take(), json::parse("[true, true, true]"));
    EXPECT_EQ(base64(test::read_file(dir / "zwei.merkalobilder")), kept);
}

TEST(SaveCopy, HandedPhotosAreCopiedByTheHostUnlessChangedSince) {
    test::ScratchFolder dir;
    const std::vector<std::string> photos = {dir / "a.jpg", dir / "b.jpg"};
    make_jpeg(photos[0], "xc:#336699");
    make_jpeg(photos[1], "xc:#993366");
    Harness h;
    FileHandover handover(h.shell());
    handover.hand_over(photos);
    ASSERT_EQ(wait_in_page(h, "app.state.photos.length === 2 && !app.running"), true);
    const std::string kept = kept_project(h);
    CopyAnswers copies(h);

    change_in_place(photos[1]);
    save(h, dir / "eins.merkalobilder");
    EXPECT_EQ(copies.take(), json::parse("[true, false]"));
    EXPECT_EQ(base64(test::read_file(dir / "eins.merkalobilder")), kept);
}

TEST(SaveCopy, AnOpenedProjectsPhotosAreCopiedFromItAndThenFromTheFileSaved) {
    test::ScratchFolder dir;
    test::ScratchFolder photo_dir;
    Harness h;
    take_in(h, {photo_dir / "a.jpg", photo_dir / "b.jpg", photo_dir / "c.jpg"});
    const std::string project = dir / "Befund.merkalobilder";
    save(h, project);
    h.eval("document.getElementById('new').click();");
    ASSERT_EQ(wait_in_page(h, "app.state.photos.length === 0"), true);
    {
        OpenDialog dialog({project});
        h.eval("document.getElementById('open').click();");
        ASSERT_TRUE(h.wait_until([&] { return dialog.done(); }));
        ASSERT_EQ(wait_in_page(h, "app.state.photos.length === 3"), true);
    }
    const std::string kept = kept_project(h);
    CopyAnswers copies(h);

    save(h, dir / "Kopie.merkalobilder");
    EXPECT_EQ(copies.take(), json::parse("[true, true, true]"));
    EXPECT_EQ(base64(test::read_file(dir / "Kopie.merkalobilder")), kept);
    // Saved over itself: copied from the file being replaced, then from the file saved.
    for (int round = 0; round < 2; ++round) {
        save(h, project);
        EXPECT_EQ(copies.take(), json::parse("[true, true, true]")) << round;
        EXPECT_EQ(base64(test::read_file(project)), kept) << round;
    }
    // The saved file changed by another program: the page's bytes again.
    std::string changed = test::read_file(project);
    changed[changed.size() - 100] ^= 0x5a;
    write_later(project, changed);
    save(h, dir / "Kopie.merkalobilder");
    EXPECT_EQ(copies.take(), json::parse("[false, false, false]"));
    EXPECT_EQ(base64(test::read_file(dir / "Kopie.merkalobilder")), kept);
}

}  // namespace
}  // namespace merkalo
