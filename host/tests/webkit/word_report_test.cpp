// "Word-Datei erstellen" in the web view users get: the shell's own save dialog answered as a user
// would, over an existing file it replaces whole, and the saved file in the desktop's recent files
// as a Word document. Run in a child with recent files of its own (XDG_DATA_HOME), read back here.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../unit/save_test_support.h"
#include "harness.h"
#include "outside_tools.h"
#include "save_chooser.h"
#include "shell/gtk_recent_files.h"
#include "shell/gtk_save_dialog.h"
#include "shell/gtk_toolkit.h"

namespace merkalo {
namespace {

using test::Harness;
using test::read_file;
using test::temp_files;
using test::wait_in_page;

constexpr const char* kWordType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
constexpr const char* child_folder = "MERKALO_WORD_REPORT_FOLDER";
constexpr const char* old_report = "ein älterer Bericht";

// The bookmark of `path` in the recent files' text ("" when there is none).
std::string bookmark_of(const std::string& xbel, const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    const std::string head = std::string("<bookmark href=\"") + uri + "\"";
    g_free(uri);
    std::size_t at = xbel.find(head);
    if (at == std::string::npos) return "";
    return xbel.substr(at, xbel.find("</bookmark>", at) - at);
}

// Noted by the program itself, with the command of its menu entry, not by the dialog's chooser.
bool noted_by_the_program(const std::string& entry) {
    return entry.find("name=\"MerkaloBilder\" exec=\"&apos;merkalobilder %u&apos;\"") != std::string::npos &&
           entry.find("app.merkalobilder.desktop") == std::string::npos;
}

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// In the child: photos taken in, "Word-Datei erstellen" clicked, the real dialog answered.
void save_through_the_dialog(const std::string& dir) {
    const std::string target = dir + "/Bericht.docx";
    ASSERT_EQ(start_toolkit(), std::nullopt);
    GtkRecentFiles recent;
    test::HarnessOptions options;
    options.recent_files = &recent;
    Harness h(options);
    ASSERT_EQ(h.eval(R"JS(
      const app = await import('./app.js');
      const photo = async (colour) => {
        const canvas = new OffscreenCanvas(320, 240);
        const g = canvas.getContext('2d');
        g.fillStyle = colour;
        g.fillRect(0, 0, 320, 240);
        return new File([await canvas.convertToBlob({ type: 'image/jpeg' })], colour.slice(1) + '.jpg', { type: 'image/jpeg' });
      };
      await app.run('Fotos hinzufügen …', async () => app.addPhotos([await photo('#203080'), await photo('#c83020')]));
      app.state.photos.forEach((p, i) => (p.caption = ['Riss über der Tür', 'Feuchte Ecke'][i]));
      const input = document.getElementById('project');
      input.value = 'Sanierung Müller & Söhne';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return app.state.photos.length;
    )JS"),
              2);

    GtkSaveDialog real;
    real.set_parent([&h] { return h.main_window(); });
    h.dialog().answer_with([&real](const SaveDialogRequest& request) { return real.ask(request); });
    {
        // Asked whether to replace the existing file, the chooser says "Ersetzen".
        test::SaveChooser chooser(target);
        h.eval("document.getElementById('docx').click();");
        ASSERT_TRUE(h.wait_until([&] { return chooser.done(); }, 60000));
        ASSERT_EQ(wait_in_page(h, "document.getElementById('notification-text').textContent"), "Datei gespeichert.");
    }
    ASSERT_EQ(h.dialog().requests().size(), 1u);
    const SaveDialogRequest asked = h.dialog().requests()[0];
    EXPECT_EQ(asked.title, "Word-Protokoll speichern");
    EXPECT_EQ(asked.filter_name, "Word-Protokoll");
    EXPECT_EQ(asked.proposed_name, "MerkaloBilder-Sanierung Müller & Söhne.docx");

    // The recent files are written a moment after each change; the dialog's chooser adds first.
    const std::string xbel = std::string(g_get_user_data_dir()) + "/recently-used.xbel";
    EXPECT_TRUE(h.wait_until([&] { return noted_by_the_program(bookmark_of(read_file(xbel), target)); }, 30000))
        << read_file(xbel);
}

TEST(WordReport, SavedThroughTheDialogReplacesTheFileWholeAndIsARecentWordDocument) {
    if (const char* folder = g_getenv(child_folder)) return save_through_the_dialog(folder);

    test::ScratchFolder dir;
    const std::string target = dir / "Bericht.docx", kept = dir / "alter-Bericht.docx";
    test::write_file(target, old_report);
    ASSERT_EQ(::link(target.c_str(), kept.c_str()), 0);
    const ino_t before = inode_of(target);
    const std::string data = dir / "data";
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv(child_folder, dir.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::execl("/proc/self/exe", "host_webkit_tests",
                "--gtest_filter=WordReport.SavedThroughTheDialogReplacesTheFileWholeAndIsARecentWordDocument",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: see its output above";

    // Put in place as a new file: the old one, still linked elsewhere, was never written into.
    EXPECT_NE(inode_of(target), before);
    EXPECT_EQ(read_file(kept), old_report);
    EXPECT_TRUE(temp_files(dir.path()).empty());

    // An outside reader finds a sound Word package.
    test::ToolOutput check = test::run_tool({"unzip", "-tq", target});
    EXPECT_TRUE(check.ok()) << check.out << check.err;
    test::ToolOutput types = test::run_tool({"unzip", "-p", target, "[[]Content_Types].xml"});
    EXPECT_NE(types.out.find("wordprocessingml.document.main+xml"), std::string::npos) << types.out;

    const std::string entry = bookmark_of(read_file(data + "/recently-used.xbel"), target);
    EXPECT_TRUE(noted_by_the_program(entry)) << entry;
    EXPECT_NE(entry.find(std::string("mime-type type=\"") + kWordType + "\""), std::string::npos) << entry;
}

}  // namespace
}  // namespace merkalo
