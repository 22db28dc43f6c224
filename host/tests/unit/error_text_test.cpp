/*
 * Pins the text shown for a system error number: a German sentence for the common causes, several
 * numbers sharing one, and otherwise the system's message with the number added.
 */
#include "core/error_text.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace merkalo {
namespace {

TEST(ErrorText, CommonCausesAreNamedInGermanTheRestByTheSystem) {
    const std::pair<int, std::string> cases[] = {
        {ENOENT, "Datei oder Ordner nicht gefunden."},
        {ENOTDIR, "Ein Teil des Pfads ist kein Ordner."},
        {EACCES, "Keine Berechtigung."},
        {EPERM, "Keine Berechtigung."},
        {EISDIR, "Das ist ein Ordner."},
        {EFBIG, "Die Datei ist zu groß."},
        {ENXIO, "Das ist keine gewöhnliche Datei."},
        {ENODEV, "Das ist keine gewöhnliche Datei."},
        {ESPIPE, "Das ist keine gewöhnliche Datei."},
        {ENOSPC, "Kein Speicherplatz mehr frei."},
        {EDQUOT, "Kein Speicherplatz mehr frei."},
        {EROFS, "Der Datenträger ist schreibgeschützt."},
        // The rest in the system's words, with the number to look it up by.
        {EIO, "Input/output error (os error 5)"},
        {ELOOP, "Too many levels of symbolic links (os error 40)"},
        {99999, "Unknown error 99999 (os error 99999)"},
    };
    // The English texts hold for the C library's untranslated messages, and 40 for ELOOP is a
    // Linux number. 99999 is no known error and must still give a usable text.
    for (const auto& [error_number, text] : cases) EXPECT_EQ(os_error_text(error_number), text) << error_number;
}

}  // namespace
}  // namespace merkalo
