#include <chrono>
#include <thread>

#include "KitchenTestSupport.h"
#include "platform/net/LoopbackSntpResponder.h"
#include "platform/net/NtpClient.h"

namespace Vesk::testing {
namespace {

// The kitchen over the game's own SNTP client and a time server on the loopback address: offline
// until the server answers, then the saved batch cooks on.
TEST_F(KitchenTest, CookingWaitsForTheTimeServer) {
    platform::LoopbackSntpResponder server;
    ASSERT_TRUE(server.Ok());
    platform::NtpClient client([this] { return mono_; });
    client.SetTimeoutMs(60000);  // the frames below move the fake clock on by seconds
    client.AddServer("127.0.0.1", server.Port());
    client.Start();

    net_ = 1700000000;
    SaveBatch(5, 3, 1200);  // 2 jars out, 600 s to go
    KitchenCooking::Def def;
    def.data = data_;
    def.guids = guids_;
    def.tasks = &tasks_;
    def.view = &view_;
    def.networkTime = [&client] { return client.GetTimeNowCache(); };
    def.monotonicMs = [this] { return mono_; };
    kitchen_ = std::make_unique<KitchenCooking>(std::move(def));
    kitchen_->SetCurrentTime();
    EXPECT_TRUE(view_.offline);
    EXPECT_EQ(view_.potLabel, "300 / 500");

    // The server has the request but has not answered: still offline.
    for (int i = 0; i < 5; ++i) {
        client.Poll();
        Frame();
    }
    EXPECT_TRUE(view_.offline);
    EXPECT_TRUE(tasks_.Has(KitchenCooking::kWaitTask));

    bool answered = false;
    for (int i = 0; i < 2000 && !client.HasTime(); ++i) {
        answered = server.AnswerWaiting({.transmitUnix = 1700000000.0}) > 0 || answered;
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answered);
    ASSERT_TRUE(client.HasTime());
    Frame();  // the retry task sees the time
    EXPECT_FALSE(view_.offline);
    EXPECT_TRUE(tasks_.Has(KitchenCooking::kCookingTask));
    Frame();
    // About 600 s left: the batch ends at 1700000600 and the server said 1700000000 a moment ago.
    EXPECT_EQ(view_.loading.rfind("9 pcl5sv 5", 0), 0u) << view_.loading;
    for (int i = 0; i < 700 && tasks_.Has(KitchenCooking::kCookingTask); ++i) {
        client.Poll();
        Frame();
    }
    EXPECT_FALSE(tasks_.Has(KitchenCooking::kCookingTask));
    EXPECT_EQ(Kitchen()->GetNumber("startTime"), 0);
}

}  // namespace
}  // namespace Vesk::testing
