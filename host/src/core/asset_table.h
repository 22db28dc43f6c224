#pragma once
// The interface files built into the executable, Brotli-compressed.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merkalo {

struct EmbeddedAsset {
    const char* path;        // from the root of the interface, e.g. "/index.html"
    const char* media_type;
    const unsigned char* data;  // Brotli stream
    std::size_t compressed_size;
    std::size_t size;        // after decompression
};

// Generated at build time (embed_assets).
std::span<const EmbeddedAsset> embedded_assets();
// Base64 SHA-256 of the scripts' exact bytes, in policy order: demo/demo, pdf, app, image-meta.
std::span<const char* const> embedded_script_digests();

struct ServedFile {
    std::string media_type;
    std::vector<unsigned char> bytes;
};

// Looks the path up and decompresses it; nothing when no file has that path.
std::optional<ServedFile> serve_asset(std::string_view path);

}  // namespace merkalo
