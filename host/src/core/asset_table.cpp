/*
 * Finds an embedded interface file by its exact path and unpacks it in one call into a buffer
 * sized from its table entry.
 */
#include "core/asset_table.h"

#include <brotli/decode.h>

namespace merkalo {

std::optional<ServedFile> serve_asset(std::string_view path) {
    for (const auto& asset : embedded_assets()) {
        if (path != asset.path) continue;
        ServedFile file{asset.media_type, std::vector<unsigned char>(asset.size)};
        // Goes in as the buffer's capacity and comes back as the number of bytes written.
        std::size_t size = asset.size;
        if (BrotliDecoderDecompress(asset.compressed_size, asset.data, &size, file.bytes.data()) !=
                BROTLI_DECODER_RESULT_SUCCESS ||
            size != asset.size)
            return std::nullopt;
        return file;
    }
    return std::nullopt;
}

}  // namespace merkalo
