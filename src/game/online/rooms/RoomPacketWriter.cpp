/*
 * Appends fields in call order behind the kind byte, numbers lowest byte first; calls return the
 * writer so that they chain.
 */
#include "game/online/rooms/RoomPacketWriter.h"

#include <cstring>

namespace Vesk {

RoomPacketWriter& RoomPacketWriter::U8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

RoomPacketWriter& RoomPacketWriter::U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

RoomPacketWriter& RoomPacketWriter::Double(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
}

RoomPacketWriter& RoomPacketWriter::Text(const std::string& text, int maxBytes) {
    // The length must fit its single byte, so the limit may not exceed 255. With a limit of 4,
    // "abc" plus a two-byte character is cut to 3 bytes.
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxBytes));
    // Never end inside a UTF-8 sequence.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    bytes_.push_back(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    return *this;
}

}  // namespace Vesk
