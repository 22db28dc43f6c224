#pragma once
// Runs an outside program (ImageMagick, exiftool, qpdf, poppler) for a test and collects its output.
#include <string>
#include <vector>

namespace merkalo::test {

class Harness;

struct ToolOutput {
    int status = -1;  // 0 when the program ran and succeeded
    std::string out;
    std::string err;
    bool ok() const { return status == 0; }
};

ToolOutput run_tool(const std::vector<std::string>& args);

// Runs an xdotool script while the main loop keeps serving both ends of the exchange
// (a drag from another process, a click into a dialog); fails the test if it does not end in 20 s.
void xdotool(Harness& h, const std::string& args);

}  // namespace merkalo::test
