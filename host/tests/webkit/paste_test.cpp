// Text pasted from the desktop's clipboard into a caption or a project data field, in the web
// view users get: line breaks of word processors and control characters the project file
// refuses never reach the field, and "Speichern" keeps the work.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "../unit/save_test_support.h"
#include "harness.h"

namespace merkalo {
namespace {

using nlohmann::json;
using test::Harness;

// Puts `text` on the clipboard, focuses `selector` with the caret at its end and pastes.
json paste(Harness& h, const std::string& selector, const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), int(text.size()));
    h.eval("const f = document.querySelector('" + selector + "'); f.focus(); f.setSelectionRange(f.value.length, f.value.length);");
    webkit_web_view_execute_editing_command(h.main_view(), WEBKIT_EDITING_COMMAND_PASTE);
    h.pump(200);
    return h.eval("const f = document.querySelector('" + selector + "'); return [f.value, f.selectionEnd];");
}

TEST(Paste, LineBreaksAndControlCharactersAreCleanedAndTheProjectSaves) {
    test::ScratchFolder dir;
    Harness h;
    ASSERT_EQ(h.eval(R"JS(
      const app = await import('./app.js');
      const c = document.createElement('canvas');
      c.width = 40;
      c.height = 30;
      c.getContext('2d').fillRect(0, 0, 40, 30);
      const blob = await new Promise((r) => c.toBlob(r, 'image/png'));
      await app.run('Fotos hinzufügen …', () => app.addPhotos([new File([blob], 'a.png')]));
      return app.state.photos.length;
    )JS"),
              1);

    // The clipboard brings the text as it is: a field of no concern to the project keeps it.
    h.eval("document.body.append(Object.assign(document.createElement('textarea'), { id: 'plain' }));");
    EXPECT_EQ(paste(h, "#plain", "a\vb"), json::array({"a\vb", 3}));

    // Vertical tab (a word processor's manual line break), line separator, bell, form feed.
    EXPECT_EQ(paste(h, "textarea.caption", "Riss\vWand\u2028oben\a!\f"), json::array({"Riss\nWand\noben!\n", 16}));
    EXPECT_EQ(h.eval("return (await import('./app.js')).state.photos[0].caption;"), "Riss\nWand\noben!\n");
    // A single-line field: a break becomes a space, as WebKit makes of a pasted LF there.
    EXPECT_EQ(paste(h, "#project", "Haus\vNord\a\r\nWest"), json::array({"Haus Nord West", 14}));
    EXPECT_EQ(paste(h, "#author", "Anna\nBerg"), json::array({"Anna Berg", 9}));

    const std::string target = dir / "Projekt.merkalobilder";
    h.dialog().answer_path(target);
    json shown = h.eval(R"JS(
      const app = await import('./app.js');
      await app.run('Projekt speichern …', app.saveProject);
      return document.getElementById('notification-text').textContent;
    )JS");
    EXPECT_EQ(shown, "Datei gespeichert.");
    const std::string file = test::read_file(target);
    EXPECT_NE(file.find(R"("caption":"Riss\nWand\noben!\n")"), std::string::npos);
    EXPECT_NE(file.find(R"("project":"Haus Nord West")"), std::string::npos);
}

}  // namespace
}  // namespace merkalo
