/*
 * Turns csv or base64 layer text into 32-bit gids and refuses input that does not give exactly the
 * wanted count. Csv is parsed straight into numbers. Base64 becomes bytes first, which may go
 * through zlib, gzip or zstd, and are then joined four at a time. The functions share no state;
 * each reports failure by returning false with a reason in error, and the first failure ends the
 * decoding. The output may be partly filled after a failure, so it counts only when the result is
 * true.
 */
#include "platform/tmx/TmxDataDecoder.h"

#include <zlib.h>
#include <zstd.h>

#include <array>
#include <climits>

namespace Vesk::platform {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Answers -1 for anything outside the alphabet, including '=' and whitespace, which callers must
// filter out first. For example 'b' gives 1 + 26 = 27.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Joins bytes by shifting, so the result does not depend on the processor's byte order: 2, 1, 0, 0
// gives 2 + 256 = 258. A remainder below four bytes would be dropped, so callers check the size
// first.
void BytesToGids(const std::vector<std::uint8_t>& bytes, std::vector<std::uint32_t>& out) {
    out.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* p = bytes.data() + i * 4;
        out[i] = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                 (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
}

std::string CountText(std::size_t n) {
    return std::to_string(n);
}

}  // namespace

bool TmxDataDecoder::DecodeCsv(std::string_view text, std::size_t tiles, std::vector<std::uint32_t>& out,
                               std::string& error) {
    out.clear();
    out.reserve(tiles);
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipSpace = [&] {
        while (i < n && IsSpace(text[i])) ++i;
    };
    skipSpace();
    if (i == n) {
        // Empty text is valid for a layer without tiles.
        if (tiles == 0) return true;
        error = "csv data is empty, expected " + CountText(tiles) + " tiles";
        return false;
    }
    while (true) {
        skipSpace();
        // A comma leads back here, so a number must follow it: "1,2," and "1,,2" both fail, as
        // does a minus sign.
        if (i == n || text[i] < '0' || text[i] > '9') {
            error = "csv data has an empty or non-numeric field after " + CountText(out.size()) + " tiles";
            return false;
        }
        std::uint64_t value = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
            // Checked after each digit, so value is at most 32 bits wide before the next
            // multiplication and cannot overflow its 64 bits, however long the number is.
            if (value > 0xFFFFFFFFull) {
                error = "csv data has a gid beyond 32 bits at tile " + CountText(out.size());
                return false;
            }
            ++i;
        }
        // Checked before adding, so the output stays within its reserved size and the count after
        // the loop can only be too small.
        if (out.size() == tiles) {
            error = "csv data has more than the layer's " + CountText(tiles) + " tiles";
            return false;
        }
        out.push_back(static_cast<std::uint32_t>(value));
        skipSpace();
        if (i == n) break;
        // Numbers separated by whitespace alone, such as "1 2", stop here.
        if (text[i] != ',') {
            error = "csv data has an unexpected character after " + CountText(out.size()) + " tiles";
            return false;
        }
        ++i;
    }
    if (out.size() != tiles) {
        error = "csv data has " + CountText(out.size()) + " tiles, expected " + CountText(tiles);
        return false;
    }
    return true;
}

bool TmxDataDecoder::DecodeBase64(std::string_view text, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                                  std::string& error) {
    out.clear();
    // First pass: validate and measure, so that the output is sized once and bounded.
    std::size_t symbols = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // Only whitespace and more '=' may follow the first '='.
        if (padding > 0 || Base64Value(static_cast<unsigned char>(c)) < 0) {
            error = padding > 0 ? "base64 data continues after its padding"
                                : "base64 data has an invalid character";
            return false;
        }
        ++symbols;
    }
    // Padding may be left out, but if present it must fill the last group of four: "QUI" and
    // "QUI=" pass, "QUI==" does not. One symbol over is refused because its 6 bits cannot make a
    // byte.
    if (padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0) || symbols % 4 == 1) {
        error = "base64 data has a broken length";
        return false;
    }
    // Four symbols give three bytes, and a rest of 2 or 3 gives 1 or 2. One gid takes 6 symbols: 3
    // + 1 = 4 bytes.
    const std::size_t bytes = symbols / 4 * 3 + (symbols % 4 == 0 ? 0 : symbols % 4 - 1);
    if (bytes > maxBytes) {
        error = "base64 data holds " + CountText(bytes) + " bytes, more than the " + CountText(maxBytes) +
                " the layer can hold";
        return false;
    }
    out.reserve(bytes);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (IsSpace(c) || c == '=') continue;
        // Each symbol adds 6 bits, and a byte is taken off the top once 8 are waiting. "QUI" is
        // 16, 20, 8: after two symbols 1044 >> 4 gives 65, after the third 66, and the last 2 bits
        // are dropped. Old bits running off the top of acc do no harm, as the mask keeps just the
        // byte wanted.
        acc = (acc << 6) | static_cast<std::uint32_t>(Base64Value(static_cast<unsigned char>(c)));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFFu));
        }
    }
    return true;
}

bool TmxDataDecoder::Inflate(const std::vector<std::uint8_t>& in, bool gzip, std::size_t expected,
                             std::vector<std::uint8_t>& out, std::string& error) {
    const char* kind = gzip ? "gzip" : "zlib";
    // zlib counts in unsigned int, and the output needs room for one byte more than expected.
    if (in.size() > UINT_MAX || expected > UINT_MAX - 1) {
        error = std::string(kind) + " data is too large";
        return false;
    }
    // One byte of room past the layer's size tells a stream that inflates too far.
    out.assign(expected + 1, 0);
    z_stream zs{};
    // Adding 16 makes zlib accept a gzip header only; without it a zlib header is required.
    if (inflateInit2(&zs, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        error = std::string(kind) + " decoder could not start";
        return false;
    }
    // zlib's input pointer may not be const, but inflate does not write through it.
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = Z_OK;
    while (rc == Z_OK && zs.avail_out > 0) rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = out.size() - zs.avail_out;
    const std::size_t leftover = zs.avail_in;
    inflateEnd(&zs);
    // Comes first because a full buffer ends the loop while rc may still be Z_OK, which the later
    // checks would call corrupt.
    if (produced > expected) {
        error = std::string(kind) + " data inflates past the layer's " + CountText(expected) + " bytes";
        return false;
    }
    // Z_BUF_ERROR with room left means that the input ran out before the stream's end.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_out > 0)) {
        error = std::string(kind) + " data is truncated after " + CountText(produced) + " bytes";
        return false;
    }
    if (rc != Z_STREAM_END) {
        error = std::string(kind) + " data is corrupt (" + (zs.msg ? zs.msg : "inflate failed") + ")";
        return false;
    }
    if (produced != expected) {
        error = std::string(kind) + " data gives " + CountText(produced) + " bytes, expected " +
                CountText(expected);
        return false;
    }
    // Decoding stops at the end of the first stream, so a second gzip member counts as leftover
    // too.
    if (leftover != 0) {
        error = std::string(kind) + " data has " + CountText(leftover) + " bytes after its end";
        return false;
    }
    // Drops the spare byte.
    out.resize(expected);
    return true;
}

bool TmxDataDecoder::Unzstd(const std::vector<std::uint8_t>& in, std::size_t expected,
                            std::vector<std::uint8_t>& out, std::string& error) {
    // A wrong declared size is refused before anything is allocated. A frame may omit its size,
    // and then the checks after decoding decide.
    const unsigned long long declared = ZSTD_getFrameContentSize(in.data(), in.size());
    if (declared == ZSTD_CONTENTSIZE_ERROR) {
        error = "zstd data is not a zstd frame";
        return false;
    }
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != expected) {
        error = "zstd data declares " + std::to_string(declared) + " bytes, expected " + CountText(expected);
        return false;
    }
    // Must be freed on every way out from here, including the error return inside the loop.
    ZSTD_DCtx* ctx = ZSTD_createDCtx();
    if (!ctx) {
        error = "zstd decoder could not start";
        return false;
    }
    // A window beyond the layer's own size is never needed; keeps hostile frames from asking
    // for large buffers.
    ZSTD_DCtx_setParameter(ctx, ZSTD_d_windowLogMax, 27);
    out.assign(expected + 1, 0);
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    // Starts non-zero to enter the loop; zstd returns 0 once the frame is fully decoded and
    // flushed.
    std::size_t rc = 1;
    while (rc != 0) {
        const std::size_t beforeIn = input.pos;
        const std::size_t beforeOut = output.pos;
        rc = ZSTD_decompressStream(ctx, &output, &input);
        if (ZSTD_isError(rc)) {
            error = std::string("zstd data is corrupt (") + ZSTD_getErrorName(rc) + ")";
            ZSTD_freeDCtx(ctx);
            return false;
        }
        // The spare byte was filled, so the frame is too long whatever follows.
        if (output.pos > expected) break;
        if (rc != 0 && input.pos == beforeIn && output.pos == beforeOut) break;  // no progress: truncated
    }
    ZSTD_freeDCtx(ctx);
    if (output.pos > expected) {
        error = "zstd data decompresses past the layer's " + CountText(expected) + " bytes";
        return false;
    }
    if (rc != 0) {
        error = "zstd data is truncated after " + CountText(output.pos) + " bytes";
        return false;
    }
    if (output.pos != expected) {
        error = "zstd data gives " + CountText(output.pos) + " bytes, expected " + CountText(expected);
        return false;
    }
    // The loop ends with the first frame, so a second one is refused here.
    if (input.pos != input.size) {
        error = "zstd data has " + CountText(input.size - input.pos) + " bytes after its frame";
        return false;
    }
    out.resize(expected);
    return true;
}

bool TmxDataDecoder::DecodeBase64Data(std::string_view text, std::string_view compression, std::size_t tiles,
                                      std::vector<std::uint32_t>& out, std::string& error) {
    const std::size_t expected = tiles * 4;
    std::vector<std::uint8_t> raw;
    if (compression.empty()) {
        if (!DecodeBase64(text, expected, raw, error)) return false;
        // Longer data already failed against the limit above, so this catches short data: 6 bytes
        // for 2 tiles reads as 1 tile and a partial one.
        if (raw.size() != expected) {
            error = "base64 data holds " + CountText(raw.size() / 4) + " tiles" +
                    (raw.size() % 4 ? " and a partial one" : "") + ", expected " + CountText(tiles);
            return false;
        }
        BytesToGids(raw, out);
        return true;
    }
    // Compressed input is bounded by the file size limit the caller already applied.
    if (!DecodeBase64(text, text.size(), raw, error)) return false;
    std::vector<std::uint8_t> bytes;
    bool ok = false;
    if (compression == "zlib" || compression == "gzip") {
        ok = Inflate(raw, compression == "gzip", expected, bytes, error);
    } else if (compression == "zstd") {
        ok = Unzstd(raw, expected, bytes, error);
    } else {
        error = "unknown compression '" + std::string(compression) + "'";
        return false;
    }
    if (!ok) return false;
    BytesToGids(bytes, out);
    return true;
}

}  // namespace Vesk::platform
