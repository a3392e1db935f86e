/*
 * Decodes the fields of a borrowed byte buffer in order, numbers lowest byte first. Reads pass
 * through one bounds check that leaves the position alone when it fails, so a caller can read a
 * whole message in a row and ask Done once at the end.
 */
#include "game/online/rooms/RoomPacketReader.h"

#include <cmath>
#include <cstring>

namespace Vesk {

bool RoomPacketReader::Need(std::size_t n) {
    // The position never passes the size, so this subtraction cannot wrap.
    if (bad_ || size_ - pos_ < n) {
        bad_ = true;
        return false;
    }
    return true;
}

std::uint8_t RoomPacketReader::U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
}

std::uint32_t RoomPacketReader::U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_++]) << (8 * i);
    return v;
}

double RoomPacketReader::Double() {
    if (!Need(8)) return 0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(data_[pos_++]) << (8 * i);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) {
        bad_ = true;
        return 0;
    }
    return v;
}

std::string RoomPacketReader::Text(int maxBytes) {
    const std::uint8_t n = U8();
    if (bad_) return "";
    if (n > maxBytes || !Need(n)) {
        bad_ = true;
        return "";
    }
    std::string text(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    // Bytes of 0x80 and above pass, so UTF-8 text gets through.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) {
            bad_ = true;
            return "";
        }
    return text;
}

}  // namespace Vesk
