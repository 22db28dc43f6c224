#pragma once
// The main window's title as tests see it: every title set, in order.
#include <string>
#include <vector>

#include "core/window_title.h"

namespace merkalo::test {

class RecordedWindowTitle final : public MainWindowTitle {
public:
    void set(const std::string& title) override { titles.push_back(title); }
    std::vector<std::string> titles;  // main thread only, as the titles are set
};

}  // namespace merkalo::test
