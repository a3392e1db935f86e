/*
 * Wraps one pugixml node together with shared ownership of its document and gives access to its
 * tag, text, attributes and place in the tree. Reads by name try tag and text, then an attribute,
 * and otherwise fall through to the ordinary members of PropertyObject. Tree changes go through
 * InsertChildBefore and SetRoot, which move a node within its document or copy it across documents
 * and then repoint the caller's handle. A replaced root is parked under an extra top-level
 * element, so the first top-level element is the one that counts as root.
 */
#include "engine/meta/XmlElement.h"

#include <set>
#include <sstream>

#include "engine/xml/DataConverter.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

constexpr const char* kAttic = "attic";

// The element's own operations: these names never read or write an attribute.
bool IsOperationName(const std::string& name) {
    // An XML attribute that happens to be called GetId is therefore reached through
    // GetAttributes(), not by property name.
    static const std::set<std::string> names{
        "AddChild",      "GetAsString", "GetAttributes", "GetBoundClass",     "GetChildren",
        "GetData",       "GetDocument", "GetId",         "GetMember",         "GetNode",
        "GetParent",     "GetProperty", "GetRoot",       "InsertChildBefore", "IsValid",
        "SetBoundClass", "SetData",     "SetId",         "SetMember",         "SetParent",
        "SetProperty",   "SetRoot",     "TakeDocument",
    };
    return names.count(name) != 0;
}

pugi::xml_node FirstElementChild(const pugi::xml_node& parent) {
    // Comments, declarations and text can be child nodes in pugixml too, so the type has to be
    // tested.
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

// The attic is the last element at the document's top, never its root.
bool IsAttic(const pugi::xml_node& node) {
    // The name alone is not enough, because an ordinary element may be called attic as well; it
    // must also stand at the document's top and not come first.
    return node && node.parent().type() == pugi::node_document && std::string(node.name()) == kAttic &&
           node != FirstElementChild(node.parent());
}

// Whether `node` is `ancestor` or lies below it.
bool IsWithin(pugi::xml_node node, const pugi::xml_node& ancestor) {
    for (; node; node = node.parent())
        if (node == ancestor) return true;
    return false;
}

}  // namespace

XmlElement::XmlElement() : document_(std::make_shared<pugi::xml_document>()) {}

XmlElement::XmlElement(const std::string& tag) : document_(std::make_shared<pugi::xml_document>()) {
    element_ = document_->append_child(tag.c_str());
}

XmlElement::XmlElement(std::shared_ptr<pugi::xml_document> document, pugi::xml_node element)
    : document_(std::move(document)), element_(element) {}

void XmlElement::TakeDocument(std::shared_ptr<pugi::xml_document> document) {
    // A null argument becomes an empty document, which leaves element_ empty and IsValid() false.
    document_ = document ? std::move(document) : std::make_shared<pugi::xml_document>();
    element_ = document_->document_element();
}

std::string XmlElement::GetId() const {
    // pugixml gives an empty node an empty name, so an unfilled element answers "" without a
    // check.
    return element_.name();
}

void XmlElement::SetId(const std::string& tag) {
    if (element_) element_.set_name(tag.c_str());
}

std::string XmlElement::GetData() const {
    return element_.text().get();
}

void XmlElement::SetData(const std::string& text) {
    // Sets the first text node, or adds one when there is none; child elements stay in place.
    if (element_) element_.text().set(text.c_str());
}

XmlAttributeContainer XmlElement::GetAttributes() const {
    return XmlAttributeContainer(document_, element_);
}

XmlElementContainer XmlElement::GetChildren() const {
    return XmlElementContainer(document_, element_);
}

pugi::xml_node XmlElement::Attic() const {
    // Only the document's last node is considered, so the attic is reused as long as nothing has
    // been appended behind it.
    pugi::xml_node attic = document_->last_child();
    if (IsAttic(attic)) return attic;
    return document_->append_child(kAttic);
}

std::optional<XmlElement> XmlElement::GetRoot() const {
    pugi::xml_node root = document_->document_element();
    if (!root) return std::nullopt;
    Log(std::string("ROOT: ") + root.name());
    return XmlElement(document_, root);
}

bool XmlElement::SetRoot(XmlElement& root) {
    if (!root.element_) return false;
    pugi::xml_node old = document_->document_element();
    if (old == root.element_) return true;
    pugi::xml_node placed;
    if (root.document_ == document_) {
        // Standing in front of the old root makes the node the first element, which is what
        // document_element() returns.
        placed =
            old ? document_->insert_move_before(root.element_, old) : document_->prepend_move(root.element_);
    } else {
        placed =
            old ? document_->insert_copy_before(root.element_, old) : document_->prepend_copy(root.element_);
    }
    if (!placed) return false;
    // Parking comes after placing: were the old root moved away first, the attic would be the
    // first element and count as the root. With root A holding child B, SetRoot(B) gives B, A and
    // then B, attic holding A.
    if (old) Attic().append_move(old);
    root.document_ = document_;
    root.element_ = placed;
    // An unfilled element takes the new root as its own node; a filled one keeps its node, which
    // may now lie under the attic.
    if (!element_) element_ = placed;
    return true;
}

std::optional<XmlElement> XmlElement::GetParent() const {
    pugi::xml_node parent = element_.parent();
    // The document node and the attic are both hidden, so a parked former root reports no parent,
    // just like a current root.
    if (!parent || parent.type() != pugi::node_element || IsAttic(parent)) return std::nullopt;
    Log(std::string("PARENT: ") + parent.name());
    return XmlElement(document_, parent);
}

bool XmlElement::AddChild(XmlElement& child) {
    return InsertChildBefore(child, pugi::xml_node());
}

bool XmlElement::InsertChildBefore(XmlElement& child, const pugi::xml_node& before) {
    if (!element_ || !child.element_) return false;
    if (before && before.parent() != element_) return false;
    // pugixml refuses to insert a node before itself, so without this test a request that changes
    // nothing would fail.
    if (before == child.element_) return true;  // already in that place
    pugi::xml_node placed;
    if (child.document_ == document_) {
        // Moving an element below itself would cut its tree loose.
        if (IsWithin(element_, child.element_)) return false;
        // A move keeps the node itself, so other handles on it stay valid and see the new place.
        placed = before ? element_.insert_move_before(child.element_, before)
                        : element_.append_move(child.element_);
    } else {
        // A node cannot change documents, so the original stays where it was and other handles
        // still name it.
        placed = before ? element_.insert_copy_before(child.element_, before)
                        : element_.append_copy(child.element_);
    }
    if (!placed) return false;
    // Both parts change together, because a handle has to keep alive the very document its node
    // belongs to.
    child.document_ = document_;
    child.element_ = placed;
    return true;
}

std::string XmlElement::GetAsString() const {
    if (!element_) return "";
    std::ostringstream out;
    // Printing starts at this node, not at the document, so siblings and a parked old root stay
    // out of the text.
    element_.print(out, "    ", pugi::format_indent);
    return out.str();
}

Value XmlElement::ReadProperty(const std::string& name) const {
    if (name == "id") return GetId();
    if (name == "data") return GetData();
    // The containers and the elements above are objects: GetAttributes(), GetChildren(), GetRoot()
    // and GetParent() give them.
    if (name == "attributes" || name == "children" || name == "root" || name == "parent") return {};
    if (IsOperationName(name)) return {};
    pugi::xml_attribute a = element_.attribute(name.c_str());
    // Nil lets GetProperty go on to the ordinary members, whereas an attribute that exists with
    // empty text is answered as text.
    if (!a) return {};
    return std::string(a.value());
}

bool XmlElement::WriteProperty(const std::string& name, const Value& value) {
    if (value.IsNil()) return false;
    if (name == "id") return SetId(XmlText(value)), true;
    if (name == "data") return SetData(XmlText(value)), true;
    if (name == "attributes" || name == "children" || name == "root" || name == "parent") return false;
    if (IsOperationName(name)) return false;
    pugi::xml_attribute a = element_.attribute(name.c_str());
    // False makes SetProperty keep the value as a member. If an attribute of that name is added
    // later, reads find it first and the member is hidden.
    if (!a) return false;
    a.set_value(XmlText(value).c_str());
    return true;
}

namespace XmlUtils {

bool ReadXmlFile(const std::string& path, XmlElement& element) {
    auto document = std::make_shared<pugi::xml_document>();
    std::string error;
    // Parsing goes into a fresh document, so a failure partway cannot disturb the tree that the
    // element and its copies still name.
    if (!Vesk::ReadXmlFile(path, *document, &error)) {
        Log("XmlUtils: " + error);
        return false;
    }
    // Only this element changes documents; copies made of it earlier stay on the old one and keep
    // it alive.
    element.TakeDocument(std::move(document));
    return true;
}

}  // namespace XmlUtils

}  // namespace Vesk
