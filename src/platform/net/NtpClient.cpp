/*
 * Fetches the time from a list of servers, one at a time, as a state machine that Poll advances.
 * BeginServer looks up the address, SendRequest sends one packet, and ReadAnswers passes what
 * arrives to HandleAnswer until an answer is accepted. A failure on the way goes through
 * NextServer, which tries the next entry or, after the last, backs off or goes idle. An accepted
 * answer is stored as a pair of network time and monotonic time, from which the getters compute
 * the current time without further traffic.
 */
#include "platform/net/NtpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "platform/Log.h"

namespace Vesk::platform {

namespace {
// Seconds from the NTP epoch (1900) to the Unix epoch (1970).
constexpr double kNtpToUnix = 2208988800.0;
constexpr std::size_t kPacketSize = 48;

std::uint64_t ReadU64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

void WriteU64(unsigned char* p, std::uint64_t v) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}

// An NTP timestamp as Unix seconds. Timestamps with the top bit clear belong to the era that
// starts in 2036.
double NtpToUnixSeconds(std::uint64_t ts) {
    const double seconds = static_cast<double>(ts >> 32);
    const double fraction = static_cast<double>(ts & 0xffffffffu) / 4294967296.0;
    // A set top bit means the era that began in 1900: 3908988800 seconds becomes 1700000000 Unix.
    // With the bit clear 2^32 is added first, so 0 becomes 2085978496, in 2036.
    const double era = (ts >> 63) ? 0.0 : 4294967296.0;
    return seconds + era + fraction - kNtpToUnix;
}

std::uint64_t NowAsNtp() {
    using namespace std::chrono;
    const double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    const double ntp = unix + kNtpToUnix;
    const auto seconds = static_cast<std::uint64_t>(ntp);
    const auto fraction = static_cast<std::uint64_t>((ntp - static_cast<double>(seconds)) * 4294967296.0);
    return (seconds << 32) | (fraction & 0xffffffffu);
}
}  // namespace

// A host lookup that runs on its own thread, since the system resolver blocks; the client only
// looks at the result once it is there and may drop it at any time.
struct NtpClient::Resolve {
    // Guards the fields below while the lookup thread may still write them. Once done has been
    // read as true under the lock, nothing writes them again.
    std::mutex mutex;
    bool done = false;
    bool ok = false;
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string error;
};

namespace {

// Shared by the numeric attempt and the lookup thread, which differ only in flags. Both IPv4 and
// IPv6 are allowed, and the first result is taken; on failure only error is set.
bool Lookup(const std::string& host, std::uint16_t port, int flags, sockaddr_storage& out, socklen_t& length,
            std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    hints.ai_flags = flags;
    addrinfo* result = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
    if (rc != 0 || !result) {
        error = gai_strerror(rc);
        return false;
    }
    // The address has to be copied out before freeaddrinfo releases the list that holds it.
    std::memcpy(&out, result->ai_addr, result->ai_addrlen);
    length = static_cast<socklen_t>(result->ai_addrlen);
    freeaddrinfo(result);
    return true;
}
}  // namespace

NtpClient::NtpClient(MonotonicMs monotonicMs) : monotonicMs_(std::move(monotonicMs)) {}

NtpClient::~NtpClient() {
    CloseSocket();
}

double NtpClient::Now() const {
    if (monotonicMs_) return monotonicMs_();
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void NtpClient::AddServer(const std::string& host, std::uint16_t port) {
    if (host.empty()) {
        Log("NTP: empty server name ignored");
        return;
    }
    servers_.push_back({host, port});
}

std::string NtpClient::ServerName() const {
    if (current_ >= servers_.size()) return "";
    return servers_[current_].host + ":" + std::to_string(servers_[current_].port);
}

void NtpClient::Start() {
    CloseSocket();
    if (servers_.empty()) {
        Log("NTP: no time servers");
        state_ = State::Idle;
        return;
    }
    BeginServer(0);
}

// Drops everything that belongs to the current attempt. A lookup thread still running keeps its
// own reference to the job, so it can finish later and its result is simply never read.
void NtpClient::CloseSocket() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    resolve_.reset();
}

void NtpClient::BeginServer(std::size_t index) {
    CloseSocket();
    current_ = index;
    const Server& server = servers_[index];
    // One deadline covers both the lookup and the answer: with 3000 ms, a lookup that takes 1000
    // ms leaves about 2000 ms for the reply.
    deadline_ = Now() + timeoutMs_;
    auto job = std::make_shared<Resolve>();
    // Numeric addresses need no lookup thread.
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string error;
    // AI_NUMERICHOST makes getaddrinfo fail for a name instead of asking the resolver, so this
    // call does not wait on the network.
    if (Lookup(server.host, server.port, AI_NUMERICHOST, address, length, error)) {
        job->done = true;
        job->ok = true;
        job->address = address;
        job->length = length;
    } else {
        // The thread captures copies and the shared job, never this client, so it may outlive the
        // client or the attempt that began it.
        std::thread([job, host = server.host, port = server.port] {
            sockaddr_storage a{};
            socklen_t l = 0;
            std::string e;
            const bool ok = Lookup(host, port, 0, a, l, e);
            // The lock is taken only after the slow lookup, so Poll is not held up by it.
            std::lock_guard<std::mutex> lock(job->mutex);
            job->done = true;
            job->ok = ok;
            job->address = a;
            job->length = l;
            job->error = e;
        }).detach();
    }
    resolve_ = job;
    // A numeric address passes through this state too; its job is already done, so the next Poll
    // sends the request.
    state_ = State::Resolving;
}

// The log line comes first because ServerName reads current_, which BeginServer moves on.
void NtpClient::NextServer(const std::string& why) {
    Log("NTP: " + ServerName() + " " + why);
    CloseSocket();
    if (current_ + 1 < servers_.size()) {
        BeginServer(current_ + 1);
        return;
    }
    Log("NTP: no time server answered");
    if (retryMs_ > 0) {
        state_ = State::Backoff;
        deadline_ = Now() + retryMs_;
    } else {
        state_ = State::Idle;
    }
}

// Needs a resolve_ that finished well. The address is a reference into that job, and NextServer
// releases the job, so each failure returns at once.
void NtpClient::SendRequest() {
    const sockaddr_storage& address = resolve_->address;
    socket_ = ::socket(address.ss_family, SOCK_DGRAM, IPPROTO_UDP);
    if (socket_ < 0) {
        // The error text is built before NextServer runs, since closing the socket there could
        // change errno.
        NextServer(std::string("socket failed: ") + std::strerror(errno));
        return;
    }
    const int flags = ::fcntl(socket_, F_GETFL, 0);
    ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
    // Connected, so the system drops datagrams from any other address.
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), resolve_->length) != 0) {
        NextServer(std::string("connect failed: ") + std::strerror(errno));
        return;
    }
    unsigned char packet[kPacketSize] = {};
    packet[0] = (0 << 6) | (4 << 3) | 3;  // no leap warning, version 4, client
    // The low bits of the fraction are random, so a forged answer has to have seen the request.
    static std::mt19937_64 random{std::random_device{}()};
    // Replacing the low 16 bits shifts the time by less than 65536 / 2^32 s, about 15
    // microseconds. The exact value is kept because HandleAnswer compares the echoed origin with
    // it.
    sentTransmit_ = (NowAsNtp() & ~std::uint64_t{0xffff}) | (random() & 0xffff);
    WriteU64(packet + 40, sentTransmit_);
    sentAt_ = Now();
    if (::send(socket_, packet, sizeof packet, 0) != static_cast<ssize_t>(sizeof packet)) {
        NextServer(std::string("send failed: ") + std::strerror(errno));
        return;
    }
    state_ = State::Waiting;
}

// Returns true only when the answer was accepted and the time stored. A refusal changes no state,
// so the same server can still give a good answer before the deadline.
bool NtpClient::HandleAnswer(const unsigned char* p, std::size_t size) {
    const std::string from = ServerName();
    if (size < kPacketSize) {
        Log("NTP: answer from " + from + " ignored: " + std::to_string(size) + " bytes");
        return false;
    }
    const int leap = p[0] >> 6;
    const int version = (p[0] >> 3) & 7;
    const int mode = p[0] & 7;
    const int stratum = p[1];
    const std::uint64_t origin = ReadU64(p + 24);
    const std::uint64_t received = ReadU64(p + 32);
    const std::uint64_t transmit = ReadU64(p + 40);
    std::string refused;
    if (mode != 4)
        refused = "mode " + std::to_string(mode);
    else if (version < 3 || version > 4)
        refused = "version " + std::to_string(version);
    else if (leap == 3)
        refused = "server not synchronised";
    else if (stratum == 0)
        refused = "stratum 0";
    else if (origin != sentTransmit_)
        refused = "origin does not match the request";
    else if (transmit == 0)
        refused = "no transmit time";
    if (!refused.empty()) {
        Log("NTP: answer from " + from + " ignored: " + refused);
        return false;
    }
    const double arrived = Now();
    const double serverTransmit = NtpToUnixSeconds(transmit) * 1000.0;
    // How long the server held the request, by its own clock. Without a receive time it counts as
    // 0, and the whole round trip is taken as network delay.
    const double serverHeld =
        received != 0 ? (NtpToUnixSeconds(transmit) - NtpToUnixSeconds(received)) * 1000.0 : 0;
    const double roundTrip = arrived - sentAt_;
    double delay = roundTrip - serverHeld;
    // The negated test also catches NaN. This and the next line keep the delay between 0 and the
    // round trip, even if the server's times run backwards.
    if (!(delay >= 0)) delay = 0;
    if (delay > roundTrip) delay = roundTrip;
    // Assumes both directions took equally long. Sent at 1000, arrived at 1100 and held for 20
    // gives a delay of 80, so the time on arrival is the transmit time plus 40 ms.
    networkMsAtAnswer_ = serverTransmit + delay / 2;
    monotonicAtAnswer_ = arrived;
    haveTime_ = true;
    haveCache_ = true;
    Log("NTP: time from " + from);
    return true;
}

void NtpClient::ReadAnswers() {
    unsigned char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        if (n < 0) {
            // Nothing to read yet, or a signal interrupted the call; the state stays Waiting and
            // the next Poll tries again.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            // A refused port shows up here on a connected socket.
            NextServer(std::string("receive failed: ") + std::strerror(errno));
            return;
        }
        // After a refused datagram the loop reads on, so a stray packet cannot hide a good one
        // queued behind it.
        if (HandleAnswer(buffer, static_cast<std::size_t>(n))) {
            CloseSocket();
            state_ = State::Done;
            return;
        }
    }
}

void NtpClient::Poll() {
    switch (state_) {
        case State::Idle:
        case State::Done:
            return;
        case State::Backoff:
            if (Now() >= deadline_) BeginServer(0);
            return;
        case State::Resolving: {
            bool done = false;
            bool ok = false;
            std::string error;
            {
                // The lock must end with this block: NextServer and SendRequest can release the
                // job, and the mutex is part of it.
                std::lock_guard<std::mutex> lock(resolve_->mutex);
                done = resolve_->done;
                ok = resolve_->ok;
                error = resolve_->error;
            }
            if (!done) {
                if (Now() >= deadline_) NextServer("lookup timed out");
                return;
            }
            if (!ok) {
                NextServer("lookup failed: " + error);
                return;
            }
            SendRequest();
            return;
        }
        case State::Waiting:
            ReadAnswers();
            // Answers are read before the deadline is checked, so one that is already queued still
            // counts after a slow frame. The state is tested again because ReadAnswers may have
            // finished or moved to another server.
            if (state_ == State::Waiting && Now() >= deadline_) NextServer("did not answer in time");
            return;
    }
}

// An answer of 5000 ms stored at monotonic 200 reads as 5060 at monotonic 260. Changes to the
// system's wall clock have no effect on it.
double NtpClient::GetNetworkTimeMs() const {
    if (!haveTime_) return 0;
    return networkMsAtAnswer_ + (Now() - monotonicAtAnswer_);
}

double NtpClient::GetNetworkTime() const {
    return GetNetworkTimeMs() / 1000.0;
}

// Differs from GetNetworkTimeMs only between ResetCache and the next accepted answer, when this
// gives 0 and the other keeps running on the old answer.
double NtpClient::GetCachedMs() const {
    return haveCache_ ? GetNetworkTimeMs() : 0;
}

double NtpClient::GetTimeNowCache() const {
    return std::floor(GetCachedMs() / 1000.0);
}

void NtpClient::ResetCache() {
    haveCache_ = false;
    Start();
}

}  // namespace Vesk::platform
