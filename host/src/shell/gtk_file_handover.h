#pragma once
// Files handed to the program reach the page the way relayed drops do: the host keeps their
// paths as a batch, announces the batch ("datei-oeffnen") to the main window once its page
// listens, and the page reads them with drop_read. Main thread only.
#include <string>
#include <vector>

#include "core/handed_files.h"

namespace merkalo {

class Shell;

class FileHandover {
public:
    explicit FileHandover(Shell& shell);
    // Keeps the files and announces them at once when the page listens, else when it starts to.
    void hand_over(std::vector<std::string> paths);

private:
    void deliver();
    Shell& shell_;
    HandedFiles pending_;
};

}  // namespace merkalo
