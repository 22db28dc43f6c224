// Names of exported photos: cleaned as one file name, numbered when taken, written into SHA256SUMS
// as sha256sum itself writes and reads them.
#include "core/export_names.h"

#include <string>

#include <gtest/gtest.h>

namespace merkalo {
namespace {

TEST(ExportNames, CleanedAsOneFileNameInTheFolder) {
    const std::string long_stem(250, 'x');
    struct Case {
        std::string given;
        std::optional<std::string> cleaned;
    } cases[] = {
        {"Foto 07.jpg", "Foto 07.jpg"},
        {"Bergstraße 12.JPG", "Bergstraße 12.JPG"},
        {"a/b.jpg", "a_b.jpg"},
        {"../x.png", ".._x.png"},
        {"line\nbreak\t.jpg", "line_break_.jpg"},
        {"del\x7f.jpg", "del_.jpg"},
        {"c1\xc2\x85.jpg", "c1_.jpg"},          // U+0085, a control character of its own
        {"back\\slash.jpg", "back\\slash.jpg"},  // allowed in a name, escaped in SHA256SUMS
        {".versteckt", ".versteckt"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {long_stem + ".jpeg", std::string(195, 'x') + ".jpeg"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_export_name(c.given), c.cleaned) << c.given;

    // Cut at a character's boundary: 99 "ä" of two bytes each and the extension fit, half of one does not.
    std::string wide;
    for (int i = 0; i < 150; ++i) wide += "ä";
    auto cut = clean_export_name(wide + ".png");
    ASSERT_TRUE(cut);
    EXPECT_LE(cut->size(), kMaxExportName);
    std::string expected;
    for (int i = 0; i < 98; ++i) expected += "ä";
    EXPECT_EQ(*cut, expected + ".png");
}

TEST(ExportNames, NumberedBeforeTheExtension) {
    struct Case {
        std::string name;
        unsigned n;
        std::string numbered;
    } cases[] = {
        {"Foto 07.jpg", 1, "Foto 07.jpg"},       {"Foto 07.jpg", 2, "Foto 07 (2).jpg"},
        {"Foto 07.jpg", 13, "Foto 07 (13).jpg"}, {"SHA256SUMS", 2, "SHA256SUMS (2)"},
        {".versteckt", 2, ".versteckt (2)"},     {"a.tar.gz", 3, "a.tar (3).gz"},
    };
    for (const auto& c : cases) EXPECT_EQ(numbered_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
}

TEST(ExportNames, SumsLinesEscapedAsSha256sumWritesThem) {
    const std::string hex(64, 'a');
    EXPECT_EQ(sums_line(hex, "Foto 07.jpg"), hex + "  Foto 07.jpg\n");
    EXPECT_EQ(sums_line(hex, "a\\b.jpg"), "\\" + hex + "  a\\\\b.jpg\n");
    EXPECT_EQ(sums_line(hex, "a\nb.jpg"), "\\" + hex + "  a\\nb.jpg\n");
}

}  // namespace
}  // namespace merkalo
