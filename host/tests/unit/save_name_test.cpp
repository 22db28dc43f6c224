/*
 * Checks how a file name is proposed for saving, from a free name with clean_save_name and from an
 * existing file's path with save_name_like. Both run through tables of input, kind and expected
 * result, compared byte for byte. The rules they pin: the result ends in the kind's extension,
 * slashes and control characters become underscores, an empty stem gives way to "MerkaloBilder",
 * and broken UTF-8 becomes replacement characters.
 */
#include "core/save_name.h"

#include <string>

#include <gtest/gtest.h>

namespace merkalo {
namespace {

// An ending is dropped only if it is the kind's own, whatever its letter case: "Bericht.pdf" saved
// as a project keeps ".pdf" inside the stem. The extension takes 4 or 14 of the 200 bytes, leaving
// 196 or 186 for the stem. After "x", 97 two-byte letters reach 195 bytes; a 98th would need 197.
TEST(SaveName, TheProposalIsAFileNameWithTheKindsExtension) {
    const std::string umlaut = "\xC3\xA4";  // ä, two bytes
    struct Case {
        std::string name;
        SaveKind kind;
        std::string proposed;
    } cases[] = {
        {"MerkaloBilder-Bergstraße 12.merkalobilder", SaveKind::Merkalobilder, "MerkaloBilder-Bergstraße 12.merkalobilder"},
        {"Bericht", SaveKind::Pdf, "Bericht.pdf"},
        {"Bericht.PDF", SaveKind::Pdf, "Bericht.pdf"},
        {"Bericht.pdf", SaveKind::Merkalobilder, "Bericht.pdf.merkalobilder"},
        {"Haus a/b/../c.pdf", SaveKind::Pdf, "Haus a_b_.._c.pdf"},
        {"/etc/passwd", SaveKind::Pdf, "_etc_passwd.pdf"},
        {"Zeile\neins\tzwei\x7f" "drei.pdf", SaveKind::Pdf, "Zeile_eins_zwei_drei.pdf"},
        {"C1 \xC2\x85 Ende", SaveKind::Pdf, "C1 _ Ende.pdf"},
        {std::string("mit\0Null", 8), SaveKind::Pdf, "mit_Null.pdf"},
        {"..versteckt", SaveKind::Pdf, "versteckt.pdf"},
        {"  . Rand  ", SaveKind::Pdf, "Rand.pdf"},
        {"", SaveKind::Pdf, "MerkaloBilder.pdf"},
        {"   ", SaveKind::Merkalobilder, "MerkaloBilder.merkalobilder"},
        {".merkalobilder", SaveKind::Merkalobilder, "MerkaloBilder.merkalobilder"},
        {"...", SaveKind::Pdf, "MerkaloBilder.pdf"},
        {"kaputt \xFF\xC3", SaveKind::Pdf, "kaputt \xEF\xBF\xBD\xEF\xBF\xBD.pdf"},
        // 200 bytes in all, the extension included, never cut inside a character.
        {std::string(300, 'x'), SaveKind::Pdf, std::string(196, 'x') + ".pdf"},
        {"x" + [&] { std::string s; for (int i = 0; i < 150; ++i) s += umlaut; return s; }(), SaveKind::Pdf,
         "x" + [&] { std::string s; for (int i = 0; i < 97; ++i) s += umlaut; return s; }() + ".pdf"},
        {std::string(186, 'y') + ".merkalobilder", SaveKind::Merkalobilder, std::string(186, 'y') + ".merkalobilder"},
        {std::string(187, 'y') + ".merkalobilder", SaveKind::Merkalobilder, std::string(186, 'y') + ".merkalobilder"},
    };
    for (const auto& c : cases) {
        const std::string got = clean_save_name(c.name, c.kind);
        EXPECT_EQ(got, c.proposed) << c.name;
        EXPECT_LE(got.size(), kMaxProposedName) << c.name;
    }
}

// Here the old project ending goes whichever kind is asked for, ".json" included, while other dots
// stay: "v1.2.merkalobilder" gives "v1.2.pdf".
TEST(SaveName, AFilesNameKeepsItsStemForEitherKind) {
    struct Case {
        std::string path;
        SaveKind kind;
        std::string proposed;
    } cases[] = {
        {"/home/a/Bergstraße 12.merkalobilder", SaveKind::Merkalobilder, "Bergstraße 12.merkalobilder"},
        {"/home/a/Bergstraße 12.merkalobilder", SaveKind::Pdf, "Bergstraße 12.pdf"},
        {"/home/a/alt.json", SaveKind::Merkalobilder, "alt.merkalobilder"},
        {"/home/a/v1.2.merkalobilder", SaveKind::Pdf, "v1.2.pdf"},
        {"/home/a/.merkalobilder", SaveKind::Merkalobilder, "MerkaloBilder.merkalobilder"},
        {"/home/a/Latin1 \xE4.merkalobilder", SaveKind::Merkalobilder, "Latin1 \xEF\xBF\xBD.merkalobilder"},
    };
    for (const auto& c : cases) EXPECT_EQ(save_name_like(c.path, c.kind), c.proposed) << c.path;
}

}  // namespace
}  // namespace merkalo
