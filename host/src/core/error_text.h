#pragma once
// The end of a host text that reports a system error: German for the causes a user meets and
// can act on, the system's own description for the rest.
#include <string>

namespace merkalo {

// "Datei oder Ordner nicht gefunden." for ENOENT, ...; for a cause without a text of its own the
// system's description and the number: "Input/output error (os error 5)".
std::string os_error_text(int error_number);

}  // namespace merkalo
