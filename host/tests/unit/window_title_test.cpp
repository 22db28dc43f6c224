// window_title: what the page names its window reaches the frame cleaned, from the main window
// only, and through the platform shell's title when the program runs.
#include "core/window_title.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/program.h"

#include "headless_shell.h"
#include "recorded_window_title.h"
#include "save_test_fakes.h"

namespace merkalo {
namespace {

using test::describe;
using test::json_call;

// Joins whole pieces, so a multi-byte character is never cut: "€" taken 250 times gives 750 bytes
// but 250 characters.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Two rules work together: control characters and invalid UTF-8 are dropped, and at most 200 of
// the remaining characters are kept. So 201 times "a\n" loses its newlines first and then one "a",
// leaving 200.
TEST(WindowTitle, CleanedToCharactersAFrameShows) {
    struct Case {
        const char* name;
        std::string text;
        std::string clean;
    };
    const std::string a200 = repeated("a", 200);
    // Literals are split after a hex escape where the next letter is a hex digit: "\x80b" would be
    // read as one longer escape. The NUL case gives its length, 3 + 1 + 4 = 8, because the string
    // would otherwise end at the NUL.
    const std::vector<Case> cases = {
        {"a title as the page makes it", "*Bergstraße 12 – MerkaloBilder", "*Bergstraße 12 – MerkaloBilder"},
        {"empty", "", ""},
        {"C0 controls, DEL and C1 controls", "A\tB\nC\rD\x1b[31mE\x7f" "F\u0085G\u009bH\u009f",
         "AB" "CD[31mEFGH"},
        {"a NUL inside", std::string("vor\0nach", 8), "vornach"},
        {"no control but the C ones", "\u00a0\u200b\u2028x", "\u00a0\u200b\u2028x"},
        {"200 characters stay", a200, a200},
        {"the 201st goes", a200 + "b", a200},
        {"characters are counted, not bytes", repeated("ä", 201), repeated("ä", 200)},
        {"three-byte characters", repeated("€", 250), repeated("€", 200)},
        {"four-byte characters are never split", repeated("a", 199) + "😀😀", repeated("a", 199) + "😀"},
        {"removed controls do not count", repeated("a\n", 201), a200},
        {"a stray continuation byte", "a\x80" "b", "ab"},
        {"a byte that is never UTF-8", "a\xff\xfe" "b", "ab"},
        {"an overlong slash", "a\xc0\xaf" "b", "ab"},
        {"an overlong control", "a\xc1\x81" "b", "ab"},
        {"a surrogate", "a\xed\xa0\x80" "b", "ab"},
        {"beyond U+10FFFF", "a\xf4\x90\x80\x80" "b", "ab"},
        {"cut off at the end", "ab\xe2\x82", "ab"},
        {"a lead byte before an ASCII one", "a\xc3" "b", "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_window_title(c.text), c.clean) << c.name;
}

// The command is registered on a bare table with a recorder for the title, without a running
// program. Table and recorder are members, so both last as long as the test that calls the
// command.
class WindowTitleCommand : public ::testing::Test {
protected:
    void SetUp() override { register_window_title(table, title); }
    std::string call(CommandCall c) {
        // The callback writes to a local variable, so the command has to reply before run()
        // returns. If it did not reply at all, "no answer" would come back and fail the
        // comparison.
        std::string answer = "no answer";
        table.find("window_title")->run(std::move(c), [&](CommandReply r) { answer = describe(r); });
        return answer;
    }

    CommandTable table;
    test::RecordedWindowTitle title;
};

TEST_F(WindowTitleCommand, TheMainWindowGetsItsTitleCleaned) {
    EXPECT_EQ(call(json_call("window_title", R"({"title":"*Bergstra\u00dfe\n12 \u2013 MerkaloBilder"})")), "null");
    // An empty title is no error: it is passed on and recorded as the second entry.
    EXPECT_EQ(call(json_call("window_title", R"({"title":""})")), "null");
    EXPECT_EQ(title.titles, (std::vector<std::string>{"*Bergstraße12 – MerkaloBilder", ""}));
}

TEST_F(WindowTitleCommand, RefusedElsewhereAndForOtherArgumentsWithNothingSet) {
    struct Case {
        const char* name;
        CommandCall call;
        std::string answer;
    };
    const std::string invalid = "error: Ungültige Angaben für „window_title“: ";
    // This call and the raw one below start from a body that would be accepted, so the changed
    // field alone causes the refusal.
    CommandCall over_limit = json_call("window_title", R"({"title":"x"})");
    over_limit.body_over_limit = true;
    CommandCall raw = json_call("window_title", R"({"title":"x"})");
    raw.body_kind = BodyKind::Raw;
    std::vector<Case> cases;
    cases.push_back({"another window", json_call("window_title", R"({"title":"x"})", false),
                     "error: Der Vorgang „window_title“ ist nur im Hauptfenster erlaubt."});
    cases.push_back({"no title", json_call("window_title", "{}"), invalid + "Die Angabe „title“ fehlt."});
    cases.push_back({"a number", json_call("window_title", R"({"title":12})"), invalid + "„title“ muss ein Text sein."});
    cases.push_back({"another member", json_call("window_title", R"({"title":"x","window":"main"})"),
                     invalid + "Die Angabe „window“ ist unbekannt."});
    cases.push_back({"not an object", json_call("window_title", R"("x")"), invalid + "Ein JSON-Objekt wird erwartet."});
    cases.push_back({"raw bytes", std::move(raw), invalid + "Ein JSON-Objekt wird erwartet."});
    cases.push_back({"too large", std::move(over_limit), invalid + "Die Angaben sind zu groß."});
    // The call is moved out of the case, while its name and answer stay usable for the comparison.
    for (auto& c : cases) EXPECT_EQ(call(std::move(c.call)), c.answer) << c.name;
    // All cases share the fixture's recorder, so one check at the end covers them: no refused call
    // got as far as setting a title.
    EXPECT_TRUE(title.titles.empty());
}

// Here the program registers the command itself and connects it to the shell's title, the wiring
// that the fixture above replaces by hand.
TEST(WindowTitleProgram, ThePageNamesThePlatformsMainWindow) {
    test::HeadlessShell shell;
    std::string answer;
    shell.on_page([&](test::HeadlessShell& s) {
        answer = describe(s.call(json_call("window_title", R"({"title":"*Neu \u2013 MerkaloBilder"})")));
        // Without this the run would not end, and the checks after it would not be reached.
        s.quit();
    });
    Program program(shell);
    char name[] = "merkalobilder";
    char* argv[] = {name};
    EXPECT_EQ(program.run(1, argv), 0);
    EXPECT_EQ(answer, "null");
    EXPECT_EQ(shell.title.titles, (std::vector<std::string>{"*Neu – MerkaloBilder"}));
}

}  // namespace
}  // namespace merkalo
