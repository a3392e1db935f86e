#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vesk::platform {

// A small SNTP client over UDP. Nothing blocks: Start begins a fetch and Poll, called once per
// frame, moves it on. Servers are asked one after another in the order they were added (the
// preferred ones first, then the fallbacks); a server that gives no acceptable answer within
// the time-out is left for the next one. An answer is accepted only when it is a server reply
// (mode 4) of version 3 or 4, not unsynchronised, of a stratum above 0, and carries back the
// exact transmit time of our request; anything else is logged and ignored.
class NtpClient {
public:
    // Milliseconds of a monotonic clock; tests pass a clock they move by hand.
    using MonotonicMs = std::function<double()>;

    explicit NtpClient(MonotonicMs monotonicMs = {});
    ~NtpClient();
    NtpClient(const NtpClient&) = delete;
    NtpClient& operator=(const NtpClient&) = delete;

    void AddServer(const std::string& host, std::uint16_t port = 123);
    // Starts fetching from the first server (again, when a fetch was running).
    void Start();
    // Once per frame: sends, receives and handles time-outs; never waits.
    void Poll();

    // The network time now in seconds and milliseconds since 1970 (the last answer carried on by
    // the monotonic clock); 0 until the first answer.
    double GetNetworkTime() const;
    double GetNetworkTimeMs() const;
    // The cached network time in ms; 0 until the first answer and after ResetCache until the
    // next one.
    double GetCachedMs() const;
    // The cached network time in whole seconds, the unit of every saved timer; 0 while no time
    // is known (offline, or after ResetCache until the next answer).
    double GetTimeNowCache() const;
    // Forgets the cached time (the monotonic clock may have stood still while the game was in
    // the background) and fetches again.
    void ResetCache();

    bool HasTime() const { return haveTime_; }
    bool IsFetching() const { return state_ != State::Idle && state_ != State::Done; }

    // How long one server has to answer (default 3000 ms), and how long to wait before starting
    // over after every server failed (default 30000 ms; 0 or less: do not start over).
    void SetTimeoutMs(double ms) { timeoutMs_ = ms; }
    void SetRetryMs(double ms) { retryMs_ = ms; }

private:
    enum class State { Idle, Resolving, Waiting, Backoff, Done };
    struct Server {
        std::string host;
        std::uint16_t port = 123;
    };
    struct Resolve;

    double Now() const;
    void BeginServer(std::size_t index);
    void NextServer(const std::string& why);
    void SendRequest();
    void ReadAnswers();
    bool HandleAnswer(const unsigned char* data, std::size_t size);
    void CloseSocket();
    std::string ServerName() const;

    MonotonicMs monotonicMs_;
    std::vector<Server> servers_;
    State state_ = State::Idle;
    std::size_t current_ = 0;
    double deadline_ = 0;
    double timeoutMs_ = 3000;
    double retryMs_ = 30000;
    std::shared_ptr<Resolve> resolve_;
    int socket_ = -1;
    std::uint64_t sentTransmit_ = 0;  // the transmit field of our request, as sent
    double sentAt_ = 0;               // monotonic ms when it left

    bool haveTime_ = false;
    bool haveCache_ = false;
    double networkMsAtAnswer_ = 0;
    double monotonicAtAnswer_ = 0;
};

}  // namespace Vesk::platform
