#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vesk::platform {

// A time server on 127.0.0.1 with a port of the system's choosing, for runs that must not leave
// the machine: it answers the SNTP requests it is handed the way it is told, or stays silent.
// Nothing blocks unless a wait is asked for.
class LoopbackSntpResponder {
public:
    // The answer to send; the defaults make a good one.
    struct Reply {
        int leap = 0, version = 4, mode = 4, stratum = 2;
        bool wrongOrigin = false;  // the origin field does not carry the request's transmit time
        std::size_t size = 48;     // bytes sent (48 is a whole packet)
        double receiveUnix = 1700000000.25;
        double transmitUnix = 1700000000.25;
    };

    LoopbackSntpResponder();
    ~LoopbackSntpResponder();
    LoopbackSntpResponder(const LoopbackSntpResponder&) = delete;
    LoopbackSntpResponder& operator=(const LoopbackSntpResponder&) = delete;

    // False when no socket could be bound.
    bool Ok() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    void Close();

    // Takes one request, waiting up to `waitMs` (0: only one already there); false when none came.
    bool Receive(int waitMs = 2000);
    // Answers the last request taken.
    void Send(const Reply& reply);
    // Answers every request already waiting; how many were answered.
    int AnswerWaiting(const Reply& reply);

    const std::vector<unsigned char>& Request() const { return request_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_storage peer_{};
    socklen_t peerLen_ = 0;
    std::vector<unsigned char> request_;
};

}  // namespace Vesk::platform
