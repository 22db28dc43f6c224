/*
 * Turns an errno into the sentence that ends a host message. A fixed German text is tried first;
 * where there is none, strerror_r describes the error and the number is appended. No shared buffer
 * is used, so worker threads can call it at the same time.
 */
#include "core/error_text.h"

#include <cerrno>
#include <cstring>

namespace merkalo {
namespace {

// strerror_r comes in a GNU and an XSI flavour; take whichever this libc has.
[[maybe_unused]] const char* picked(const char* gnu, const char*) { return gnu; }
// The return type of strerror_r selects the overload. This flavour returns a status and puts the
// text in `buf`, while the other returns a pointer that need not point into `buf`.
[[maybe_unused]] const char* picked(int xsi, const char* buf) { return xsi == 0 ? buf : nullptr; }

const char* german(int error_number) {
    switch (error_number) {
        case ENOENT:
            return "Datei oder Ordner nicht gefunden.";
        case ENOTDIR:
            return "Ein Teil des Pfads ist kein Ordner.";
        case EACCES:
        case EPERM:
            return "Keine Berechtigung.";
        case EISDIR:
            return "Das ist ein Ordner.";
        case EFBIG:
        case EOVERFLOW:
            return "Die Datei ist zu groß.";
        case ENXIO:
        case ENODEV:
        case ESPIPE:  // a FIFO or a device where a file was expected
            return "Das ist keine gewöhnliche Datei.";
        case ENOSPC:
        case EDQUOT:
            return "Kein Speicherplatz mehr frei.";
        case EROFS:
            return "Der Datenträger ist schreibgeschützt.";
        default:
            // Null sends os_error_text on to the system's description.
            return nullptr;
    }
}

}  // namespace

std::string os_error_text(int error_number) {
    if (const char* text = german(error_number)) return text;
    char buf[256] = {};
    const char* description = picked(strerror_r(error_number, buf, sizeof buf), buf);
    std::string text = description ? description : "Unknown error";
    return text + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace merkalo
