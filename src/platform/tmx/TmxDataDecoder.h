#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::platform {

// Turns the text of a tile layer's data into exactly `tiles` raw gids (flip bits still set).
// Every step is bounded by the layer's size: nothing decodes past width × height tiles.
class TmxDataDecoder {
public:
    // Comma separated numbers, whitespace allowed around them.
    static bool DecodeCsv(std::string_view text, std::size_t tiles, std::vector<std::uint32_t>& out,
                          std::string& error);
    // Base64, optionally compressed ("zlib", "gzip", "zstd"), little-endian 32-bit gids.
    static bool DecodeBase64Data(std::string_view text, std::string_view compression, std::size_t tiles,
                                 std::vector<std::uint32_t>& out, std::string& error);

    // The pieces, exposed for tests.
    // Decodes base64 text (whitespace ignored); refuses more than maxBytes of output before decoding.
    static bool DecodeBase64(std::string_view text, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                             std::string& error);
    // Inflates a zlib (or gzip) stream that must give exactly `expected` bytes.
    static bool Inflate(const std::vector<std::uint8_t>& in, bool gzip, std::size_t expected,
                        std::vector<std::uint8_t>& out, std::string& error);
    // Decompresses one zstd frame that must give exactly `expected` bytes.
    static bool Unzstd(const std::vector<std::uint8_t>& in, std::size_t expected,
                       std::vector<std::uint8_t>& out, std::string& error);
};

}  // namespace Vesk::platform
