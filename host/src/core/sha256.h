#pragma once
// SHA-256 over bytes that arrive in pieces; the digest as 64 lower-case hex digits.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace merkalo {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    // The digest of everything so far; the hasher starts afresh afterwards.
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// 64 lower-case hex digits: the only names a photo of the recovery copy may have.
bool is_sha256_hex(std::string_view text);

}  // namespace merkalo
