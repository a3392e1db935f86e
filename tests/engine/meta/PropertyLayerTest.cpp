/*
 * Calls the installed host functions by name, as text and Value lists, and checks their results
 * against a temporary save folder. SetUp points the writable path at that folder and then installs
 * the namespaces; a path with a leading ':' is resolved to it. Names without a dot sit at the
 * root, while XmlUtils is a namespace of its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/meta/PropertyLayer.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// The installed namespaces over a save folder of our own.
class PropertyLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetWritablePath(save_.Path().string());
        PropertyLayer::Install();
    }
    void TearDown() override { platform::SetWritablePath(""); }

    // A false return means that the name was not found, which fails the test here. A function that
    // refuses its arguments still counts as called and reports through its results.
    std::vector<Value> Call(const std::string& name, const std::vector<Value>& args) {
        std::vector<Value> results;
        EXPECT_TRUE(PropertyLayer::Namespaces().Call(name, args, results)) << name;
        return results;
    }

    testing::TempDir save_;
};

TEST_F(PropertyLayerTest, TheHostsFileFunctionsAreInstalledWithTheSaveFolderRule) {
    ASSERT_TRUE(PropertyLayer::IsInstalled());
    EXPECT_EQ(Call("FileExists", {":note.txt"}), std::vector<Value>{false});
    EXPECT_EQ(Call("WriteFile", {":note.txt", "hello"}), std::vector<Value>{true});
    std::ifstream written(save_.Path() / "note.txt");
    std::string content;
    std::getline(written, content);
    EXPECT_EQ(content, "hello") << "a leading ':' names the save folder";
    EXPECT_EQ(Call("FileExists", {":note.txt"}), std::vector<Value>{true});
    EXPECT_EQ(Call("ReadFile", {":note.txt"}), std::vector<Value>{"hello"});
    // A missing file gives one nil result, not an empty list.
    EXPECT_EQ(Call("ReadFile", {":missing.txt"}), std::vector<Value>{Value()});

    const auto xml =
        Call("XmlUtils.ReadXmlFile", {testing::SourcePath("tests/engine/meta/fixtures/screen.xml")});
    ASSERT_EQ(xml.size(), 1u);
    // The file comes back as text; rfind with position 0 tests for a prefix.
    EXPECT_EQ(xml[0].AsText("").rfind("<screen name=\"menu\"", 0), 0u) << xml[0].ToString();
    testing::LogCapture log;
    EXPECT_EQ(Call("XmlUtils.ReadXmlFile", {":missing.xml"}), std::vector<Value>{Value()});
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(PropertyLayerTest, ArgumentsThatAreNoPathsAreRefused) {
    struct Case {
        std::string name;
        std::vector<Value> args;
        Value result;
    };
    // Refusal takes the form of the function's usual failure: false from FileExists and WriteFile,
    // nil from the two readers. Content that is a number is refused like a missing one, and the
    // check after the loop shows that no file was begun.
    const std::vector<Case> cases{
        {"FileExists", {}, false},           {"FileExists", {3}, false},
        {"ReadFile", {Value()}, Value()},    {"WriteFile", {":x.txt"}, false},
        {"WriteFile", {":x.txt", 5}, false}, {"XmlUtils.ReadXmlFile", {}, Value()},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.name, c.args), std::vector<Value>{c.result}) << c.name;
    EXPECT_FALSE(std::filesystem::exists(save_.Path() / "x.txt"));
}

TEST_F(PropertyLayerTest, InstallingAgainChangesNothing) {
    const auto* before = PropertyLayer::Namespaces().Find("XmlUtils");
    PropertyLayer::Install();
    // The same address means that the namespace was kept, not rebuilt. Three of the four host
    // functions sit at the root; the fourth is in XmlUtils.
    EXPECT_EQ(PropertyLayer::Namespaces().Find("XmlUtils"), before);
    EXPECT_EQ(PropertyLayer::Namespaces().Root().operations.size(), 3u);
    EXPECT_EQ(PropertyLayer::HostFunctions().size(), 4u);
}

}  // namespace
}  // namespace Vesk
