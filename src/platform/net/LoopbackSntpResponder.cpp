/*
 * Plays the server side of an SNTP exchange over a UDP socket bound to the loopback address.
 * Receive keeps the request bytes and the sender's address, and Send builds its packet from both,
 * so a request has to be taken before an answer can go out. AnswerWaiting couples the two without
 * waiting.
 */
#include "platform/net/LoopbackSntpResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Log.h"

namespace Vesk::platform {

namespace {

constexpr double kNtpToUnix = 2208988800.0;
constexpr std::size_t kPacketSize = 48;

// Seconds since 1900 go in the upper 32 bits and the fraction, scaled by 2^32, in the lower:
// 1700000000.25 gives 3908988800 and 1073741824.
std::uint64_t UnixToNtp(double unixSeconds) {
    const double ntp = unixSeconds + kNtpToUnix;
    const auto s = static_cast<std::uint64_t>(ntp);
    const auto f = static_cast<std::uint64_t>((ntp - static_cast<double>(s)) * 4294967296.0);
    return (s << 32) | (f & 0xffffffffu);
}

void PutU64(unsigned char* p, std::uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<unsigned char>(v & 0xff);
}

}  // namespace

LoopbackSntpResponder::LoopbackSntpResponder() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0) {
        Log("NTP responder: no socket");
        return;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    // Port 0 lets the system pick a free port, so the number is known only by asking the bound
    // socket.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        Log("NTP responder: cannot bind to the loopback address");
        Close();
        return;
    }
    port_ = ntohs(a.sin_port);
}

LoopbackSntpResponder::~LoopbackSntpResponder() {
    Close();
}

void LoopbackSntpResponder::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LoopbackSntpResponder::Receive(int waitMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) != 1) return false;
    unsigned char buf[512];
    peerLen_ = sizeof peer_;
    const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer_), &peerLen_);
    // Anything but a whole request is no request.
    if (n != static_cast<ssize_t>(kPacketSize)) return false;
    request_.assign(buf, buf + n);
    return true;
}

void LoopbackSntpResponder::Send(const Reply& r) {
    if (fd_ < 0 || request_.size() != kPacketSize) return;
    // At least a whole packet is allocated, so the field writes below fit even when a shorter
    // answer is sent.
    std::vector<unsigned char> p(std::max(r.size, kPacketSize), 0);
    // With the defaults this is (0 << 6) | (4 << 3) | 4, or 36.
    p[0] = static_cast<unsigned char>((r.leap << 6) | (r.version << 3) | r.mode);
    p[1] = static_cast<unsigned char>(r.stratum);
    std::memcpy(&p[24], &request_[40], 8);  // origin: the request's transmit time
    if (r.wrongOrigin) p[31] ^= 0x01;
    PutU64(&p[32], UnixToNtp(r.receiveUnix));
    PutU64(&p[40], UnixToNtp(r.transmitUnix));
    ::sendto(fd_, p.data(), r.size, 0, reinterpret_cast<sockaddr*>(&peer_), peerLen_);
}

int LoopbackSntpResponder::AnswerWaiting(const Reply& reply) {
    int n = 0;
    while (Receive(0)) {
        Send(reply);
        ++n;
    }
    return n;
}

}  // namespace Vesk::platform
