// The Linux build's page assets are brotli streams.
#include <array>

#include <brotli/decode.h>

#include "webview/assets.h"

namespace vx {

std::optional<std::string> decompress_asset(std::span<const unsigned char> stored)
{
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return std::nullopt;
    std::string out;
    std::array<unsigned char, 64 * 1024> chunk;
    const unsigned char* next_in = stored.data();
    std::size_t avail_in = stored.size();
    BrotliDecoderResult result;
    do {
        unsigned char* next_out = chunk.data();
        std::size_t avail_out = chunk.size();
        result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - avail_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    // Truncated or corrupt input: nothing of the partial output is kept.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0)
        return std::nullopt;
    return out;
}

} // namespace vx
