/*
 * Builds TMX map documents as strings and gives the paths of map fixtures on disk. For the base64
 * encodings, gids become little-endian bytes, pass through an optional zlib, gzip or zstd step,
 * and then turn into text inside a <data> element. MapText wraps such an element in a complete
 * map. The functions keep no state, and a compressor that fails throws std::runtime_error.
 */
#include "TmxTestMaps.h"

#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

#include "support/TestSupport.h"

namespace Vesk::testing {

std::string FixturePath(const std::string& name) {
    return SourcePath("tests/platform/tmx/maps/" + name);
}

// Shifting out the low byte first fixes the order on any host: 0x01020304 becomes 04 03 02 01.
std::vector<std::uint8_t> GidBytes(const std::vector<std::uint32_t>& gids) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t g : gids) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(g >> (8 * i)));
    }
    return out;
}

// Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
std::vector<std::uint8_t> ZlibBytes(const std::vector<std::uint8_t>& bytes, bool gzip) {
    z_stream zs{};
    if (deflateInit2(&zs, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflate runs once, so the buffer must hold the whole result; anything but Z_STREAM_END
    // counts as failure.
    std::vector<std::uint8_t> out(deflateBound(&zs, bytes.size()) + 32);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::vector<std::uint8_t> ZstdBytes(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> out(ZSTD_compressBound(bytes.size()));
    // The result is either a size or an error code, so it has to be tested before it is used to
    // resize.
    std::size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
    if (ZSTD_isError(n)) throw std::runtime_error("ZSTD_compress");
    out.resize(n);
    return out;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Writing the test as i + 2 < size avoids unsigned underflow on short input. Gid 1 is the
    // bytes 01 00 00 00: the loop yields "AQAA", and the one byte left over yields "AA==".
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    if (bytes.size() - i == 1) {
        std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (bytes.size() - i == 2) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string DataElement(const std::vector<std::uint32_t>& gids, TmxEncoding encoding) {
    switch (encoding) {
        case TmxEncoding::Csv: {
            std::string s = "<data encoding=\"csv\">\n";
            for (std::size_t i = 0; i < gids.size(); ++i) s += (i ? "," : "") + std::to_string(gids[i]);
            return s + "\n</data>";
        }
        case TmxEncoding::Xml: {
            std::string s = "<data>";
            // Gid 0, the empty cell, is written without a gid attribute.
            for (std::uint32_t g : gids) s += g ? "<tile gid=\"" + std::to_string(g) + "\"/>" : "<tile/>";
            return s + "</data>";
        }
        case TmxEncoding::Base64:
            // The line break and spaces around the text make the reader cope with whitespace,
            // which the compressed forms below don't have.
            return "<data encoding=\"base64\">\n   " + Base64(GidBytes(gids)) + "\n  </data>";
        case TmxEncoding::Zlib:
            return "<data encoding=\"base64\" compression=\"zlib\">" +
                   Base64(ZlibBytes(GidBytes(gids), false)) + "</data>";
        case TmxEncoding::Gzip:
            return "<data encoding=\"base64\" compression=\"gzip\">" +
                   Base64(ZlibBytes(GidBytes(gids), true)) + "</data>";
        case TmxEncoding::Zstd:
            return "<data encoding=\"base64\" compression=\"zstd\">" + Base64(ZstdBytes(GidBytes(gids))) +
                   "</data>";
    }
    return "";
}

// Nothing is escaped or checked against w and h, so tests can pass mismatched data.
// `mapAttributes` follows infinite="0" directly and must begin with a space. The 64 x 64 image
// holds 2 x 2 tiles, which agrees with the default of 4 in `tiles`.
std::string MapText(int w, int h, const std::string& data, int tiles, const std::string& extra,
                    const std::string& mapAttributes) {
    const std::string ws = std::to_string(w);
    const std::string hs = std::to_string(h);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
           ws + "\" height=\"" + hs + "\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\"" + mapAttributes +
           ">\n"
           " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"" +
           std::to_string(tiles) +
           "\" columns=\"2\">\n"
           "  <image source=\"t.png\" width=\"64\" height=\"64\"/>\n"
           " </tileset>\n"
           " <layer id=\"1\" name=\"ground\" width=\"" +
           ws + "\" height=\"" + hs + "\">\n  " + data + "\n </layer>\n" + extra + "</map>\n";
}

}  // namespace Vesk::testing
