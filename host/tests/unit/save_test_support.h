#pragma once
// A scratch folder for save tests, and what to look for in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace merkalo::test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "merkalo-save-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (!made) throw std::runtime_error("mkdtemp failed");
        // Canonical, so that expected targets compare with what the checks return.
        root_ = std::filesystem::canonical(made).string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::string& path() const { return root_; }
    std::string operator/(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

inline void write_file(const std::string& path, const std::string& content, mode_t mode = 0644) {
    { std::ofstream(path, std::ios::binary) << content; }
    ::chmod(path.c_str(), mode);
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Every temporary file of a save anywhere below `root`.
inline std::vector<std::string> temp_files(const std::string& root) {
    std::vector<std::string> found;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".merkalobilder-") && name.ends_with(".tmp")) found.push_back(entry.path().string());
    }
    return found;
}

}  // namespace merkalo::test
