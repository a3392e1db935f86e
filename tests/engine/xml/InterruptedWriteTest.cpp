#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "XmlTestSupport.h"
#include "engine/xml/DataConverter.h"

using Vesk::Table;
using Vesk::TablePtr;
using Vesk::Value;
using Vesk::platform::WriteStep;
using Vesk::testing::GetFile;
using Vesk::testing::PutFile;

namespace {

struct Killed {};

// Every step of both writes of WriteTableToXml (backup, then main file) is interrupted in turn,
// once as a failing step and once as a killed process. Afterwards the main file reads as the old
// or the new table, and the backup as the old table or the one before it: never neither.
class InterruptedWriteTest : public ::testing::Test {
protected:
    Vesk::testing::SaveFolder folder_;
    TablePtr older_ = Table::Make({{"version", 0}, {"player", Table::Make({{"jam", 1}})}});
    TablePtr old_ = Table::Make({{"version", 1}, {"player", Table::Make({{"jam", 10}})}});
    TablePtr new_ = Table::Make({{"version", 2}, {"player", Table::Make({{"jam", 100}})}, {"extra", "x"}});

    void Prepare() {
        ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", older_, "data"));
        ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", old_, "data"));
    }

    // The steps WriteTableToXml takes, in order, as (file, step).
    std::vector<std::pair<std::string, WriteStep>> Steps() {
        Prepare();
        std::vector<std::pair<std::string, WriteStep>> steps;
        Vesk::platform::SetWriteHook([&](WriteStep step, const std::string& target) {
            steps.emplace_back(target, step);
            return false;
        });
        EXPECT_TRUE(Vesk::WriteTableToXml(":data.xml", new_, "data"));
        Vesk::platform::SetWriteHook({});
        return steps;
    }

    bool Is(const TablePtr& read, const TablePtr& expected) {
        return read && Table::DeepEqual(read, expected);
    }

    void CheckFiles(bool finished) {
        TablePtr main = Vesk::ReadTableFromXml(":data.xml");
        TablePtr backup = Vesk::ReadTableFromXml(":data.xml.bak");
        EXPECT_TRUE(Is(main, old_) || Is(main, new_));
        EXPECT_TRUE(Is(backup, older_) || Is(backup, old_));
        if (finished) {
            EXPECT_TRUE(Is(main, new_));
            EXPECT_TRUE(Is(backup, old_));
        }
        // The newest data that was whole before the write is somewhere.
        EXPECT_TRUE(Is(main, old_) || Is(main, new_) || Is(backup, old_));
    }
};

TEST_F(InterruptedWriteTest, TwoAtomicWritesBackupFirst) {
    auto steps = Steps();
    ASSERT_EQ(steps.size(), 2u * Vesk::platform::kWriteStepCount);
    EXPECT_EQ(steps.front().first, (folder_.Saves() / "data.xml.bak").string());
    EXPECT_EQ(steps.back().first, (folder_.Saves() / "data.xml").string());
}

TEST_F(InterruptedWriteTest, KilledAtEveryStep) {
    const std::size_t count = Steps().size();
    for (std::size_t kill = 0; kill <= count; ++kill) {
        SCOPED_TRACE("killed before call " + std::to_string(kill));
        Prepare();
        std::size_t calls = 0;
        Vesk::platform::SetWriteHook([&](WriteStep, const std::string&) -> bool {
            if (calls++ == kill) throw Killed{};
            return false;
        });
        bool finished = false;
        try {
            finished = Vesk::WriteTableToXml(":data.xml", new_, "data");
        } catch (const Killed&) {
        }
        Vesk::platform::SetWriteHook({});
        EXPECT_EQ(finished, kill == count);
        CheckFiles(finished);
        // The next write after the "restart" works in spite of any leftover temporary file.
        ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", new_, "data"));
        EXPECT_TRUE(Is(Vesk::ReadTableFromXml(":data.xml"), new_));
    }
}

TEST_F(InterruptedWriteTest, FailingAtEveryStep) {
    const auto steps = Steps();
    for (std::size_t failing = 0; failing < steps.size(); ++failing) {
        SCOPED_TRACE(std::string(Vesk::platform::WriteStepName(steps[failing].second)) + " of " +
                     steps[failing].first);
        Prepare();
        std::size_t calls = 0;
        Vesk::platform::SetWriteHook([&](WriteStep, const std::string&) { return calls++ == failing; });
        Vesk::testing::LogCapture log;
        bool ok = Vesk::WriteTableToXml(":data.xml", new_, "data");
        Vesk::platform::SetWriteHook({});
        const bool mainFailed = failing >= static_cast<std::size_t>(Vesk::platform::kWriteStepCount);
        // A failed backup does not stop the save; a failed main write is reported.
        EXPECT_EQ(ok, !mainFailed);
        EXPECT_FALSE(log.Lines().empty());
        CheckFiles(false);
        if (!mainFailed) {
            EXPECT_TRUE(Is(Vesk::ReadTableFromXml(":data.xml"), new_));
        }
    }
}

}  // namespace
