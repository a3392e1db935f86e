/*
 * Cleans, cuts, joins and splits the short texts that go with scores. PlainText walks its input
 * one UTF-8 character at a time and lets CharacterLength decide how far to move, while Compose and
 * Fields join and split on the same "~".
 */
#include "game/online/ScoreMetadata.h"

#include "engine/system/Util.h"

namespace Vesk::ScoreMetadata {

namespace {

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at `i`, or 0 when the bytes there are not one.
std::size_t CharacterLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned int code = 0;
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2 and the check
    // at the end needs no case for n == 2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!Continuation(b)) return 0;
        code = (code << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF are not text.
    if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is the first byte left out. For the bytes 61 C3 A9 and maxBytes 2 it is A9, a
    // continuation, so end moves back to 1 and only 61 is kept.
    std::size_t end = maxBytes;
    while (end > 0 && Continuation(static_cast<unsigned char>(text[end]))) --end;
    return std::string(text.substr(0, end));
}

std::string PlainText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = CharacterLength(text, i);
        if (n == 0) {
            // Only one byte is skipped, so a good character right after a stray byte is still
            // found.
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const bool control = n == 1 ? (c < 0x20 || c == 0x7F)
                                    : (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
        if (!control) {
            // Stopping here, instead of trying shorter characters further on, keeps the result a
            // prefix of the cleaned text.
            if (out.size() + n > maxBytes) break;
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::vector<std::string> Fields(std::string_view metadata) {
    return Split(metadata, "~");
}

std::string Compose(std::string_view name, std::string_view score) {
    std::string clean;
    for (char c : name)
        if (c != '~') clean += c;
    return clean + "~" + std::string(score);
}

}  // namespace Vesk::ScoreMetadata
