#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vesk {

// Reads one room message with a sticky error: a read past the end, a text over its limit or with
// control characters, or a number that is not finite marks the packet bad, and every later read
// gives zero or "". A packet is only taken when it is not bad and was read to its end.
class RoomPacketReader {
public:
    RoomPacketReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t U8();
    std::uint32_t U32();
    // Only finite numbers are accepted.
    double Double();
    // A text of at most `maxBytes` bytes, without control characters.
    std::string Text(int maxBytes);

    bool Bad() const { return bad_; }
    // Read whole and sound.
    bool Done() const { return !bad_ && pos_ == size_; }

private:
    bool Need(std::size_t n);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool bad_ = false;
};

}  // namespace Vesk
