/*
 * Reads a small XML screen and checks the element and attribute handles over it: reading and
 * writing by name, walking children, moving and copying nodes, and replacing the root. Handles
 * refer to nodes of a shared document, so a write through one is seen through another. Adding an
 * element from another document copies it and turns the passed handle to the copy, which is why
 * the tests go on using the handle after an insertion. GetParent and GetRoot also write log lines
 * when they find an element.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/meta/XmlElement.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

const std::string kScreen = testing::SourcePath("tests/engine/meta/fixtures/screen.xml");

// Parses the file anew for each call, so a test can change its tree without touching another's.
XmlElement Screen() {
    XmlElement screen;
    EXPECT_TRUE(XmlUtils::ReadXmlFile(kScreen, screen));
    return screen;
}

std::vector<std::string> Tags(const XmlElementContainer& children) {
    std::vector<std::string> tags;
    for (const auto& child : children.Elements()) tags.push_back(child.GetId());
    return tags;
}

TEST(XmlElement, NamesReadTheTagTheTextAndTheAttributes) {
    XmlElement screen = Screen();
    ASSERT_TRUE(screen.IsValid());
    struct Case {
        std::string name;
        Value value;
    };
    // "id" and "data" are the tag and the text, other names are looked up as attributes. Names of
    // the element's own operations give nil even when such an attribute exists, as AddChild does
    // in this file; it can still be reached through GetAttributes.
    const std::vector<Case> cases{
        {"id", "screen"},
        {"name", "menu"},
        {"width", "2"},  // attribute values stay texts
        {"data", ""},
        {"missing", Value()},
        {"AddChild", Value()},  // the element's own operation, never its attribute
        {"GetAsString", Value()},
        {"children", Value()},
    };
    for (const auto& c : cases) EXPECT_EQ(screen.GetProperty(c.name), c.value) << c.name;
    auto label = screen.GetChildren().GetElementById("label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetProperty("data"), Value("Some text"));
    EXPECT_EQ(label->GetProperty("text"), Value("hello"));
}

TEST(XmlElement, WritesChangeOnlyExistingAttributesAndNewOnesComeThroughTheContainer) {
    XmlElement screen = Screen();
    screen.SetProperty("name", "title");
    EXPECT_EQ(screen.GetAttributes().GetElementById("name")->GetValue(), "title");

    const std::string before = screen.GetAsString();
    // "speed" is no attribute yet, so the value stays on this object and the XML is unchanged. The
    // write to "AddChild" does not reach the attribute of that name either.
    screen.SetProperty("speed", 3);
    EXPECT_EQ(screen.GetAsString(), before) << "no attribute is made by a plain write";
    EXPECT_EQ(screen.GetAttributes().GetSize(), 3u);
    EXPECT_EQ(screen.GetProperty("speed"), Value(3)) << "kept on the object as an ordinary member";
    screen.SetProperty("AddChild", "x");
    EXPECT_EQ(screen.GetAttributes().GetElementById("AddChild")->GetValue(), "not an operation");

    // The container works on the element itself: what is assigned here shows up in a fresh
    // GetAttributes and in the printed XML. Values are stored as text, so 3 becomes "3" and true
    // becomes "true".
    auto attributes = screen.GetAttributes();
    EXPECT_TRUE(attributes.Assign("speed", 3));
    EXPECT_TRUE(attributes.Assign("name", true));
    EXPECT_FALSE(attributes.Assign(1, "one")) << "only text keys write";
    EXPECT_EQ(attributes.GetSize(), 4u);
    EXPECT_EQ(screen.GetAttributes().GetElementById("speed")->GetValue(), "3");
    EXPECT_EQ(screen.GetProperty("name"), Value("true"));
    screen.SetProperty("data", 12.5);
    screen.SetProperty("id", "panel");
    EXPECT_EQ(screen.GetAsString().rfind(
                  "<panel name=\"true\" width=\"2\" AddChild=\"not an operation\" speed=\"3\">", 0),
              0u)
        << screen.GetAsString();
    EXPECT_EQ(screen.GetData(), "12.5");
}

TEST(XmlElement, ChildrenAreFoundByPositionOrTagCountedAndIteratedInOrder) {
    XmlElement screen = Screen();
    auto children = screen.GetChildren();
    EXPECT_EQ(children.GetSize(), 3u) << "the comment is not counted";
    EXPECT_EQ(Tags(children), (std::vector<std::string>{"rect", "label", "rect"}));
    EXPECT_EQ(children.GetElementById("rect")->GetProperty("x"), Value("0.25")) << "the first rect";
    // Positions start at 1 and run to the size, so 0 and 4 give nothing for three children.
    EXPECT_EQ(children.GetElementByIndex(3)->GetProperty("x"), Value("0.5"));
    EXPECT_FALSE(children.GetElementByIndex(0));
    EXPECT_FALSE(children.GetElementByIndex(4));
    EXPECT_FALSE(children.GetElementById("button"));

    std::vector<std::string> walked;
    // Without an argument the walk starts at the first child; given an element, it returns the one
    // after it. `&*e` passes the held element, and the call is finished before its result replaces
    // `e`.
    for (auto e = children.GetNextElement(); e; e = children.GetNextElement(&*e))
        walked.push_back(e->GetId());
    EXPECT_EQ(walked, Tags(children));

    auto attributes = children.GetElementByIndex(1)->GetAttributes();
    std::vector<std::string> names, values;
    for (auto a = attributes.GetNextElement(); a; a = attributes.GetNextElement(a)) {
        names.push_back(a->GetId());
        values.push_back(a->ToString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "width", "height"}));
    EXPECT_EQ(values, (std::vector<std::string>{"0.25", "0", "0.25", "1"}));
    EXPECT_EQ(attributes.GetElementByIndex(2)->GetProperty("id"), Value("y"));
    EXPECT_FALSE(attributes.GetElementByIndex(5));
}

TEST(XmlElement, RootAndParentAreTheElementsAboveAndAreLogged) {
    XmlElement screen = Screen();
    auto label = *screen.GetChildren().GetElementById("label");
    testing::LogCapture log;
    auto parent = label.GetParent();
    ASSERT_TRUE(parent);
    EXPECT_EQ(*parent, screen);
    auto root = label.GetRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(*root, screen);
    EXPECT_FALSE(screen.GetParent()) << "a root has no parent element";
    // The failed GetParent on the root adds no line, so two lines remain for three calls.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"PARENT: screen", "ROOT: screen"}));
    EXPECT_FALSE(XmlElement().GetRoot()) << "an element not yet filled";
}

TEST(XmlElement, ChildrenAreMovedWithinADocumentAndCopiedFromAnother) {
    XmlElement screen = Screen();
    auto children = screen.GetChildren();

    XmlElement button("button");
    button.GetAttributes().Assign("name", "play");
    // InsertAt counts from 0, unlike GetElementByIndex, so the button put at 0 is found at 1.
    EXPECT_TRUE(children.InsertAt(button, 0));
    EXPECT_EQ(button.GetDocument(), screen.GetDocument()) << "the copy is what `button` names now";
    // Written through the handle and read from the tree: they would differ if `button` still named
    // its old document.
    button.SetProperty("name", "quit");
    EXPECT_EQ(children.GetElementByIndex(1)->GetProperty("name"), Value("quit"));
    EXPECT_EQ(children.GetElementByIndex(1)->GetProperty("id"), Value("button")) << "`id` is the tag";

    // `label` already belongs to this document, so it is moved and the number of children stays at
    // four.
    auto label = *children.GetElementById("label");
    EXPECT_TRUE(children.InsertAt(label, 99)) << "past the end is the end";
    EXPECT_EQ(Tags(children), (std::vector<std::string>{"button", "rect", "rect", "label"}));
    EXPECT_TRUE(label.SetParent(button));
    EXPECT_EQ(Tags(button.GetChildren()), (std::vector<std::string>{"label"}));
    // `screen` is above `label`; accepting it would close the tree into a ring. The child list
    // checked below shows that the refused calls moved nothing.
    EXPECT_FALSE(label.AddChild(screen)) << "an element cannot go below itself";
    EXPECT_FALSE(button.AddChild(button));
    EXPECT_EQ(Tags(children), (std::vector<std::string>{"button", "rect", "rect"}));

    // The first call makes a `sound` element with a `value` attribute, the second finds it by its
    // tag and changes the value. Three children therefore become four, not five.
    EXPECT_TRUE(children.Assign("sound", "go.mp3"));
    EXPECT_TRUE(children.Assign("sound", "jump.mp3"));
    EXPECT_EQ(children.GetSize(), 4u);
    EXPECT_EQ(children.GetElementById("sound")->GetProperty("value"), Value("jump.mp3"));
    EXPECT_FALSE(children.Assign(2, "x"));
}

TEST(XmlElement, ANewRootLeavesHandlesOnTheOldTreeUsable) {
    XmlElement screen = Screen();
    auto rect = *screen.GetChildren().GetElementById("rect");
    XmlElement panel("panel");
    EXPECT_TRUE(screen.SetRoot(panel));
    EXPECT_EQ(panel.GetDocument(), screen.GetDocument());
    EXPECT_EQ(screen.GetDocument()->document_element().name(), std::string("panel"));
    // The old tree is out of sight but alive: its handles still read and write.
    EXPECT_EQ(rect.GetProperty("x"), Value("0.25"));
    rect.SetProperty("x", 0.75);
    EXPECT_EQ(rect.GetProperty("x"), Value("0.75"));
    EXPECT_FALSE(screen.GetParent());
    testing::LogCapture log;
    // GetRoot answers with the document's present root, even for an element that hangs in the
    // replaced tree. The capture takes up the line it logs.
    EXPECT_EQ(rect.GetRoot()->GetId(), "panel");

    // A descendant moved up to be the root.
    XmlElement tree("a");
    XmlElement b("b");
    tree.AddChild(b);
    EXPECT_TRUE(tree.SetRoot(b));
    EXPECT_EQ(tree.GetDocument()->document_element(), b.GetNode());
    // `b` moved up by itself; the former root `a` is neither around it nor below it.
    EXPECT_EQ(b.GetAsString(), "<b />\n");
}

TEST(XmlElement, AnAttributeMadeAloneJoinsItsElementOnInsertion) {
    XmlElement rect("rect");
    XmlAttribute x("x", "0.5");
    EXPECT_FALSE(x.IsAttached());
    // A loose attribute can be written before it has an element, and the value goes along on
    // insertion. Afterwards the same handle names the attribute inside `rect`, so renaming it to
    // "left" changes the printed element.
    x.SetProperty("value", 0.25);
    EXPECT_TRUE(rect.GetAttributes().Insert(x));
    EXPECT_TRUE(x.IsAttached());
    x.SetProperty("id", "left");
    EXPECT_EQ(rect.GetAsString(), "<rect left=\"0.25\" />\n");
    XmlAttribute nameless("", "1");
    EXPECT_FALSE(rect.GetAttributes().Insert(nameless));
}

TEST(XmlElement, FilesThatCannotBeReadAreRefusedAndLeaveTheElementAlone) {
    struct Case {
        std::string path;
        std::string lineStart;
    };
    // One path does not exist and one file is not well-formed. Each must log a single line with
    // its own opening, and the element passed in must keep the tag it had.
    const std::vector<Case> cases{
        {testing::SourcePath("tests/engine/meta/fixtures/none.xml"), "XmlUtils: File does not exist: "},
        {testing::SourcePath("tests/engine/meta/fixtures/broken.xml"), "XmlUtils: XML error in "},
    };
    for (const auto& c : cases) {
        XmlElement element("kept");
        testing::LogCapture log;
        EXPECT_FALSE(XmlUtils::ReadXmlFile(c.path, element)) << c.path;
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].rfind(c.lineStart, 0), 0u) << log.Lines()[0];
        EXPECT_EQ(element.GetId(), "kept");
    }
}

}  // namespace
}  // namespace Vesk
