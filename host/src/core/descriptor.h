#pragma once
// An open file descriptor, closed when it goes out of scope; -1 holds nothing.
#include <unistd.h>

namespace merkalo {

struct Descriptor {
    explicit Descriptor(int file = -1) : fd(file) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd;
};

}  // namespace merkalo
