// The page's file pickers open the shell's Open dialog over the main window: filters that list
// project files by their extension and photos by type or extension in any case, the selection
// the picker asks for, and the chosen files reach the page.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include <sys/wait.h>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "open_dialog.h"
#include "save_chooser.h"
#include "shell/gtk_recent_files.h"
#include "shell/gtk_save_dialog.h"
#include "shell/gtk_toolkit.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;
using test::OpenDialog;
using test::wait_in_page;

// Clicks `id` and answers the dialog it opens with `choose` (none: cancel).
void pick(Harness& h, OpenDialog& dialog, const std::string& id) {
    h.eval("document.getElementById('" + id + "').click();");
    ASSERT_TRUE(h.wait_until([&] { return dialog.done(); })) << id << ": no Open dialog";
    EXPECT_EQ(dialog.action(), GTK_FILE_CHOOSER_ACTION_OPEN);
    EXPECT_EQ(dialog.parent(), h.main_window());
    EXPECT_TRUE(dialog.modal());
}

struct Listed {
    const char* name;
    const char* type;
    bool listed;
};

void expect_lists(const OpenDialog& dialog, size_t filter, std::initializer_list<Listed> table) {
    for (const auto& row : table)
        EXPECT_EQ(dialog.lists(filter, row.name, row.type), row.listed)
            << dialog.filter_names().at(filter) << ": " << row.name << " (" << row.type << ")";
}

constexpr const char* other = "application/octet-stream";

void make_photo(const std::string& path) {
    const gchar* argv[] = {"/usr/bin/convert", "-size", "64x48", "xc:#336699", path.c_str(), nullptr};
    gint status = 0;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                             nullptr, &status, nullptr) &&
                g_spawn_check_wait_status(status, nullptr))
        << path;
}

// The bookmark of `path` in the recent files' text ("" when there is none).
std::string bookmark_of(const std::string& xbel, const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    const std::string head = std::string("<bookmark href=\"") + uri + "\"";
    g_free(uri);
    std::size_t at = xbel.find(head);
    if (at == std::string::npos) return "";
    return xbel.substr(at, xbel.find("</bookmark>", at) - at);
}

TEST(FileChooser, OeffnenListsProjectFilesAndOpensTheChosenOne) {
    test::ScratchFolder dir;
    Harness h;
    // A saved project to open: one field filled in, written through "Speichern".
    const std::string target = dir / "Befund.merkalobilder";
    h.dialog().answer_path(target);
    h.eval(R"JS(
      const input = document.getElementById('project');
      input.value = 'Baustelle Köln';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      document.getElementById('save').click();
    )JS");
    ASSERT_EQ(wait_in_page(h, "document.getElementById('notification-text').textContent"), "Datei gespeichert.");
    ASSERT_GT(test::read_file(target).size(), 0u);
    h.eval("document.getElementById('new').click();");
    ASSERT_EQ(wait_in_page(h, "document.getElementById('project').value === ''"), true);

    // Cancelled: the page stays as it was.
    {
        OpenDialog dialog({});
        pick(h, dialog, "open");
        h.pump(300);
        EXPECT_EQ(h.eval("return document.getElementById('project').value;"), "");
    }

    OpenDialog dialog({target});
    pick(h, dialog, "open");
    EXPECT_EQ(dialog.title(), "Datei auswählen");
    EXPECT_FALSE(dialog.multiple());
    ASSERT_EQ(dialog.filter_names(), (std::vector<std::string>{"MerkaloBilder-Projekt", "Alle Dateien"}));
    EXPECT_EQ(dialog.shown_filter(), "MerkaloBilder-Projekt");
    expect_lists(dialog, 0,
                 {{"Befund.merkalobilder", other, true},
                  {"BEFUND.MERKALOBILDER", other, true},
                  {"Befund.MerkaloBilder", other, true},
                  {"alt.json", "application/json", true},
                  {"ALT.JSON", other, true},
                  {"Befund.merkalobilder.tmp", other, false},
                  {"daten.jsonl", other, false},
                  {"foto.jpg", "image/jpeg", false},
                  {"notiz.txt", "text/plain", false}});
    expect_lists(dialog, 1, {{"notiz.txt", "text/plain", true}, {"ohne-endung", other, true}});
    // The real file on disk was listed under the project filter, and it opens.
    EXPECT_TRUE(dialog.selected_under_shown_filter());
    EXPECT_EQ(wait_in_page(h, "document.getElementById('project').value"), "Baustelle Köln");
}

// The photo picker and the logo picker offer the same kind; they differ in the selection.
TEST(FileChooser, ImagePickersListPhotosInAnyCaseAndPassTheChoiceOn) {
    test::ScratchFolder dir;
    const std::vector<std::string> photos = {dir / "IMG_0001.JPG", dir / "plan.png"};
    for (const auto& path : photos) {
        const gchar* argv[] = {"/usr/bin/convert", "-size", "64x48", "xc:#336699", path.c_str(), nullptr};
        gint status = 0;
        ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                 nullptr, nullptr, &status, nullptr) &&
                    g_spawn_check_wait_status(status, nullptr))
            << path;
    }
    // Not listed under "Bilder", so choosing all files listed there chooses just the photos.
    test::write_file(dir / "notiz.txt", "Riss seit März\n");
    struct Case {
        const char* button;
        bool multiple;
        const char* title;
        std::vector<std::string> choose;
        const char* arrived;  // in the page, once taken in
    } cases[] = {
        {"add", true, "Dateien auswählen", photos, "app.state.photos.length === 2"},
        {"choose-logo", false, "Datei auswählen", {photos[0]}, "app.state.logo !== null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Harness h;
        OpenDialog dialog(c.choose);
        pick(h, dialog, c.button);
        EXPECT_EQ(dialog.title(), c.title);
        EXPECT_EQ(dialog.multiple(), c.multiple);
        ASSERT_EQ(dialog.filter_names(), (std::vector<std::string>{"Bilder", "Alle Dateien"}));
        EXPECT_EQ(dialog.shown_filter(), "Bilder");
        expect_lists(dialog, 0,
                     {{"IMG_0001.JPG", other, true},
                      {"foto.jpeg", other, true},
                      {"Plan.Png", other, true},
                      {"detail.webp", other, true},
                      {"DETAIL.WEBP", other, true},
                      {"scan", "image/jpeg", true},
                      {"scan", "image/webp", true},
                      {"scan", "application/pdf", false},
                      {"bericht.pdf", "application/pdf", false},
                      {"foto.heic", other, false},
                      {"Befund.merkalobilder", other, false}});
        expect_lists(dialog, 1, {{"bericht.pdf", "application/pdf", true}});
        EXPECT_TRUE(dialog.selected_under_shown_filter());
        EXPECT_EQ(wait_in_page(h, c.arrived), true);
    }
}

// "Plan hinzufügen …" in the dialog "Pläne" offers images and PDF files as plans; the chosen
// image becomes the dialog's plan. The header with the dialog's button stays on one line.
TEST(FileChooser, PlanPickerListsPlansAndPassesTheChoiceOn) {
    test::ScratchFolder dir;
    const std::string plan = dir / "Erdgeschoss.PNG";
    make_photo(plan);
    Harness h;
    EXPECT_EQ(h.eval(R"JS(
      const bar = document.querySelector('.collection-bar');
      const tops = [...bar.querySelectorAll('h2, .count, .collection-buttons > button')].map((e) => e.getBoundingClientRect());
      return innerWidth === 1180 && tops.every((b) => b.width > 0 && b.bottom <= tops[0].bottom + 8 && b.top >= tops[0].top - 8);
    )JS"), true) << "the photo list's header on one line at 1180 px";
    h.eval("document.getElementById('plans-button').click();");
    ASSERT_EQ(wait_in_page(h, "document.getElementById('plans').open"), true);
    OpenDialog dialog({plan});
    pick(h, dialog, "add-plan");
    EXPECT_EQ(dialog.title(), "Datei auswählen");
    EXPECT_FALSE(dialog.multiple());
    ASSERT_EQ(dialog.filter_names(), (std::vector<std::string>{"Pläne", "Alle Dateien"}));
    EXPECT_EQ(dialog.shown_filter(), "Pläne");
    expect_lists(dialog, 0,
                 {{"Erdgeschoss.PNG", other, true},
                  {"lageplan.pdf", other, true},
                  {"LAGEPLAN.PDF", other, true},
                  {"grundriss.jpg", other, true},
                  {"og.webp", other, true},
                  {"scan", "application/pdf", true},
                  {"scan", "image/jpeg", true},
                  {"notiz.txt", "text/plain", false},
                  {"Befund.merkalobilder", other, false},
                  {"plan.dwg", other, false}});
    EXPECT_TRUE(dialog.selected_under_shown_filter());
    EXPECT_EQ(wait_in_page(h, "document.getElementById('plan-name').value === 'Erdgeschoss' && "
                              "document.getElementById('plan-stage').getAttribute('aria-label')"),
              "Plan Erdgeschoss");
}

// The entry is the program's own note: the command is the program the menu entry starts, and no
// chooser's note (the application identifier for a command) is left in it.
bool noted_by_the_program(const std::string& entry) {
    return entry.find("name=\"MerkaloBilder\" exec=\"&apos;merkalobilder %u&apos;\"") != std::string::npos &&
           entry.find("app.merkalobilder.desktop") == std::string::npos;
}

// The recent files hold what was saved and what opened as a project, with the command of the menu
// entry; photos chosen to be taken in are no recent files, and neither is a save's name before the
// save. Run in a child with recent files of its own (XDG_DATA_HOME), read back here.
constexpr const char* recent_child = "MERKALO_RECENT_FILES_FOLDER";

TEST(FileChooser, RecentFilesHoldWhatWasSavedOrOpenedAndNoPhoto) {
    if (const char* folder = g_getenv(recent_child)) {
        const std::string dir = folder;
        const std::vector<std::string> photos = {dir + "/IMG_0001.jpg", dir + "/IMG_0002.png"};
        const std::string saved = dir + "/Befund.merkalobilder", copy = dir + "/Kopie.merkalobilder";
        const std::string xbel = std::string(g_get_user_data_dir()) + "/recently-used.xbel";
        // Named as the program names itself, which is whom a chooser notes its files for.
        ASSERT_EQ(start_toolkit(), std::nullopt);
        GtkRecentFiles recent;
        test::HarnessOptions options;
        options.recent_files = &recent;
        Harness h(options);
        {
            OpenDialog dialog(photos);
            pick(h, dialog, "add");
            ASSERT_EQ(wait_in_page(h, "app.state.photos.length === 2"), true);
        }
        GtkSaveDialog real;
        real.set_parent([&h] { return h.main_window(); });
        h.dialog().answer_with([&real](const SaveDialogRequest& request) { return real.ask(request); });
        {
            test::SaveChooser chooser(saved);
            h.eval("document.getElementById('save').click();");
            ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }, 30000));
            ASSERT_EQ(wait_in_page(h, "document.getElementById('notification-text').textContent"), "Datei gespeichert.");
        }
        ASSERT_EQ(::system(("cp '" + saved + "' '" + copy + "'").c_str()), 0);
        {
            OpenDialog dialog({copy});
            pick(h, dialog, "open");
            ASSERT_EQ(wait_in_page(h, "app.state.photos.length === 2 && app.state.dirty === false"), true);
        }
        // The recent files are written a moment after each change; what the choosers added comes first.
        EXPECT_TRUE(h.wait_until(
            [&] {
                const std::string text = test::read_file(xbel);
                return noted_by_the_program(bookmark_of(text, saved)) && noted_by_the_program(bookmark_of(text, copy)) &&
                       bookmark_of(text, photos[0]).empty() && bookmark_of(text, photos[1]).empty();
            },
            30000))
            << test::read_file(xbel);
        return;
    }

    test::ScratchFolder dir;
    make_photo(dir / "IMG_0001.jpg");
    make_photo(dir / "IMG_0002.png");
    const std::string data = dir / "data";
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv(recent_child, dir.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::execl("/proc/self/exe", "host_webkit_tests", "--gtest_filter=FileChooser.RecentFilesHoldWhatWasSavedOrOpenedAndNoPhoto",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: see its output above";

    const std::string xbel = test::read_file(data + "/recently-used.xbel");
    for (const char* photo : {"IMG_0001.jpg", "IMG_0002.png"}) EXPECT_EQ(bookmark_of(xbel, dir / photo), "") << photo;
    for (const char* project : {"Befund.merkalobilder", "Kopie.merkalobilder"}) {
        const std::string entry = bookmark_of(xbel, dir / project);
        EXPECT_TRUE(noted_by_the_program(entry)) << project << ": " << entry;
        EXPECT_NE(entry.find("mime-type type=\"application/x-merkalobilder\""), std::string::npos) << project << ": " << entry;
    }
}

}  // namespace
}  // namespace merkalo
