/*
 * Drives an SNTP client against responders on the loopback interface, with a clock that moves only
 * when a test moves it. A typical test adds a server, calls Start, polls once to send the request,
 * lets the responder receive it and reply, then polls until the time is known. Timeouts and
 * retries are stepped by raising the fake clock. Log lines serve as evidence for decisions that
 * the client's getters do not show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "platform/net/LoopbackSntpResponder.h"
#include "platform/net/NtpClient.h"
#include "platform/net/TimeServers.h"
#include "support/TestSupport.h"

namespace Vesk::platform {
namespace {

using LoopbackResponder = LoopbackSntpResponder;

// Polls the client until `done` holds; loopback datagrams arrive at once, but not necessarily
// before the very next call.
template <class Done>
bool PollUntil(NtpClient& client, Done done) {
    // Up to 2000 rounds of about a millisecond give roughly two seconds of real time before giving
    // up. The fake clock stays put meanwhile, so no client timeout expires in here.
    for (int i = 0; i < 2000; ++i) {
        client.Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class NtpClientTest : public ::testing::Test {
protected:
    // The clock is handed over as a function that reads nowMs_ at each call, so adding to nowMs_
    // is all a test needs to let milliseconds pass.
    NtpClient client_{[this] { return nowMs_; }};
    double nowMs_ = 5000;
    testing::LogCapture log_;

    std::string Name(const LoopbackResponder& r) const { return "127.0.0.1:" + std::to_string(r.Port()); }
};

TEST_F(NtpClientTest, ReadsTheTimeFromAnAnswer) {
    LoopbackResponder server;
    client_.AddServer("127.0.0.1", server.Port());
    EXPECT_EQ(client_.GetNetworkTime(), 0);
    EXPECT_EQ(client_.GetNetworkTimeMs(), 0);
    EXPECT_EQ(client_.GetCachedMs(), 0);
    client_.Start();
    client_.Poll();
    // The responder must take the request in before it can answer, because an accepted reply has
    // to match the origin of that request.
    ASSERT_TRUE(server.Receive());
    const auto& req = server.Request();
    // In bits 0x23 is 00 100 011: leap 0, version 4, mode 3.
    EXPECT_EQ(req[0], 0x23);                   // version 4, client mode
    EXPECT_EQ(client_.GetNetworkTimeMs(), 0);  // nothing until the answer

    server.Send({});
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.HasTime(); }));
    EXPECT_FALSE(client_.IsFetching());
    // The fake clock stood still, so the round trip took no time.
    EXPECT_DOUBLE_EQ(client_.GetNetworkTimeMs(), 1700000000250.0);
    EXPECT_DOUBLE_EQ(client_.GetNetworkTime(), 1700000000.25);
    EXPECT_DOUBLE_EQ(client_.GetCachedMs(), 1700000000250.0);
    nowMs_ += 1500;  // carried on by the monotonic clock
    EXPECT_DOUBLE_EQ(client_.GetNetworkTimeMs(), 1700000001750.0);
    EXPECT_TRUE(log_.Contains("NTP: time from " + Name(server)));

    client_.ResetCache();
    EXPECT_EQ(client_.GetCachedMs(), 0);
    EXPECT_DOUBLE_EQ(client_.GetNetworkTimeMs(), 1700000001750.0);  // the last answer still stands
    // An empty cache is enough for the next poll to send a request; Start is not called again.
    client_.Poll();
    ASSERT_TRUE(server.Receive());
    server.Send({.receiveUnix = 1800000000.5, .transmitUnix = 1800000000.5});
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.GetCachedMs() != 0; }));
    EXPECT_DOUBLE_EQ(client_.GetCachedMs(), 1800000000500.0);
}

TEST_F(NtpClientTest, HalfTheDelayIsAdded) {
    LoopbackResponder server;
    client_.AddServer("127.0.0.1", server.Port());
    client_.Start();
    client_.Poll();
    ASSERT_TRUE(server.Receive());
    nowMs_ += 300;  // 300 ms round trip, of which the server held 100 ms
    server.Send({.receiveUnix = 1700000000.0, .transmitUnix = 1700000000.1});
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.HasTime(); }));
    // The 300 ms trip less 100 ms in the server leaves 200 ms on the way, half of it for the
    // return: 100 ms past the second plus 100 ms. The tolerance covers the rounding of
    // 1700000000.1 in binary.
    EXPECT_NEAR(client_.GetNetworkTimeMs(), 1700000000100.0 + 100.0, 1e-3);
}

TEST_F(NtpClientTest, UnacceptableAnswersAreIgnored) {
    LoopbackResponder server;
    client_.AddServer("127.0.0.1", server.Port());
    client_.Start();
    client_.Poll();
    ASSERT_TRUE(server.Receive());
    using R = LoopbackResponder::Reply;
    struct Case {
        R reply;
        std::string reason;
    };
    const Case cases[] = {
        {R{.wrongOrigin = true}, "origin does not match the request"},
        {R{.mode = 3}, "mode 3"},
        {R{.mode = 5}, "mode 5"},
        {R{.version = 2}, "version 2"},
        {R{.version = 7}, "version 7"},
        {R{.stratum = 0}, "stratum 0"},
        {R{.leap = 3}, "server not synchronised"},
        {R{.size = 47}, "47 bytes"},
    };
    for (const auto& c : cases) {
        server.Send(c.reply);
        const std::string line = "NTP: answer from " + Name(server) + " ignored: " + c.reason;
        EXPECT_TRUE(PollUntil(client_, [&] { return log_.Contains(line); })) << line;
        EXPECT_FALSE(client_.HasTime()) << c.reason;
        // A bad answer must not end the request, or a stray datagram could cost the client the
        // real one. The request stays open through the eight replies, which is why a single
        // Receive serves the whole loop.
        EXPECT_TRUE(client_.IsFetching());
    }
    // The right answer to the same request is still taken.
    server.Send(R{.version = 3});
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.HasTime(); }));
    EXPECT_DOUBLE_EQ(client_.GetNetworkTime(), 1700000000.25);
}

TEST_F(NtpClientTest, SilentServerGivesWayToTheNext) {
    LoopbackResponder silent, server;
    client_.SetTimeoutMs(3000);
    client_.AddServer("127.0.0.1", silent.Port());
    client_.AddServer("127.0.0.1", server.Port());
    client_.Start();
    client_.Poll();
    ASSERT_TRUE(silent.Receive());  // asked first, never answers
    // 2999 ms is still within the limit of 3000, and one more millisecond reaches it. After the
    // poll that notices the timeout, a further one follows so that the next server is asked.
    nowMs_ += 2999;
    client_.Poll();
    EXPECT_FALSE(log_.Contains("NTP: " + Name(silent) + " did not answer in time"));
    nowMs_ += 1;
    client_.Poll();
    EXPECT_TRUE(log_.Contains("NTP: " + Name(silent) + " did not answer in time"));
    client_.Poll();
    ASSERT_TRUE(server.Receive());
    server.Send({});
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.HasTime(); }));
    EXPECT_DOUBLE_EQ(client_.GetNetworkTime(), 1700000000.25);
}

TEST_F(NtpClientTest, ClosedPortMovesOnAtOnce) {
    int closedPort = 0;
    {
        // The inner scope ends the responder's life, which leaves a port number that nobody
        // listens on. The refusal comes back as a receive error, so the client moves on although
        // nowMs_ never changes.
        LoopbackResponder gone;
        closedPort = gone.Port();
    }
    LoopbackResponder server;
    client_.AddServer("127.0.0.1", static_cast<std::uint16_t>(closedPort));
    client_.AddServer("127.0.0.1", server.Port());
    client_.Start();
    // A zero wait keeps Receive from blocking, so client and responder take turns in this one
    // thread.
    ASSERT_TRUE(PollUntil(client_, [&] { return server.Receive(0); }));
    EXPECT_TRUE(log_.Contains("NTP: 127.0.0.1:" + std::to_string(closedPort) +
                              " receive failed: Connection refused"));
    server.Send({});
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.HasTime(); }));
}

TEST_F(NtpClientTest, AllServersFailingStartsOverLater) {
    LoopbackResponder silent;
    client_.SetTimeoutMs(1000);
    client_.SetRetryMs(10000);
    client_.AddServer("127.0.0.1", silent.Port());
    client_.Start();
    client_.Poll();
    ASSERT_TRUE(silent.Receive());
    nowMs_ += 1000;
    client_.Poll();
    EXPECT_TRUE(log_.Contains("NTP: no time server answered"));
    // The client still counts as fetching while it pauses before the next round.
    EXPECT_TRUE(client_.IsFetching());
    nowMs_ += 9999;
    client_.Poll();
    client_.Poll();
    EXPECT_FALSE(silent.Receive(20));  // not yet asked again
    nowMs_ += 1;
    client_.Poll();  // starts over
    client_.Poll();  // and asks again
    EXPECT_TRUE(silent.Receive());
    silent.Send({});
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.HasTime(); }));
}

TEST_F(NtpClientTest, OfflineTheCachedTimeIsZero) {
    LoopbackResponder silent;
    client_.SetTimeoutMs(1000);
    client_.SetRetryMs(5000);
    client_.AddServer("127.0.0.1", silent.Port());
    client_.Start();
    // However long nobody answers, the game reads 0: no time known.
    for (int i = 0; i < 20; ++i) {
        client_.Poll();
        // Requests are taken in and left unanswered. Twenty rounds of 500 ms make 10 s, which
        // covers a failed attempt of 1000 ms, the pause of 5000 ms and a new attempt.
        silent.Receive(0);
        nowMs_ += 500;
        EXPECT_EQ(client_.GetTimeNowCache(), 0);
        EXPECT_EQ(client_.GetCachedMs(), 0);
    }
    EXPECT_TRUE(log_.Contains("NTP: no time server answered"));

    // Once it answers: whole seconds, carried on by the monotonic clock.
    client_.Start();
    // PollUntil leaves nowMs_ alone, so a retry pause would never run out here; the renewed Start
    // above gets a request sent without it.
    ASSERT_TRUE(PollUntil(client_, [&] {
        silent.AnswerWaiting({});
        return client_.HasTime();
    }));
    EXPECT_EQ(client_.GetTimeNowCache(), 1700000000);
    // 250 ms plus 2800 ms is 3050 ms past 1700000000, which reads as 3 whole seconds.
    nowMs_ += 2800;
    EXPECT_EQ(client_.GetTimeNowCache(), 1700000003);

    // Back from the background the cache is forgotten until the next answer.
    client_.ResetCache();
    EXPECT_EQ(client_.GetTimeNowCache(), 0);
    EXPECT_GT(client_.GetNetworkTime(), 0);
}

TEST_F(NtpClientTest, TheResponderAnswersEveryWaitingRequest) {
    LoopbackResponder server;
    ASSERT_TRUE(server.Ok());
    EXPECT_EQ(server.AnswerWaiting({}), 0);
    client_.AddServer("127.0.0.1", server.Port());
    client_.Start();
    client_.Poll();
    ASSERT_TRUE(
        PollUntil(client_, [&] { return server.AnswerWaiting({.transmitUnix = 1750000000.75}) > 0; }));
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.HasTime(); }));
    // The .75 is cut off, not rounded up to 1750000001.
    EXPECT_EQ(client_.GetTimeNowCache(), 1750000000);
}

TEST_F(NtpClientTest, NoServersIsALoggedNoOp) {
    client_.Start();
    client_.Poll();
    EXPECT_TRUE(log_.Contains("NTP: no time servers"));
    EXPECT_FALSE(client_.IsFetching());
    EXPECT_EQ(client_.GetNetworkTime(), 0);
}

TEST(TimeServers, TwoPreferredAndEightFallbacks) {
    EXPECT_EQ(std::size(timeservers::kPreferred), 2u);
    EXPECT_EQ(std::size(timeservers::kFallback), 8u);
    std::set<std::string> names(std::begin(timeservers::kPreferred), std::end(timeservers::kPreferred));
    names.insert(std::begin(timeservers::kFallback), std::end(timeservers::kFallback));
    // A set drops duplicates, so 10 names out of 2 + 8 prove that none stands twice, within a list
    // or across both.
    EXPECT_EQ(names.size(), 10u);
}

}  // namespace
}  // namespace Vesk::platform
