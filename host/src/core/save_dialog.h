#pragma once
// The native save dialog as the save commands see it; the shell supplies the real one,
// tests supply their own.
#include <string>

namespace merkalo {

struct SaveDialogRequest {
    std::string title;          // e.g. "PDF-Protokoll speichern"
    std::string proposed_name;  // e.g. "MerkaloBilder.pdf"
    std::string filter_name;    // the kind's label, e.g. "PDF-Protokoll"
    std::string extension;      // without the dot, e.g. "pdf"
    std::string folder;         // where the dialog starts; empty: where the toolkit likes
};

struct SaveDialogAnswer {
    enum class Kind { Cancelled, Path, Address };
    Kind kind = Kind::Cancelled;
    std::string path;  // the chosen local path as bytes (Kind::Path), or the address (Kind::Address)
};

class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Called on a worker thread; shows the dialog over the main window and blocks until answered.
    virtual SaveDialogAnswer ask(const SaveDialogRequest& request) = 0;
};

}  // namespace merkalo
