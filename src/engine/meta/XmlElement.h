#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/meta/PropertyObject.h"
#include "engine/meta/XmlAttributeContainer.h"
#include "engine/meta/XmlElementContainer.h"

namespace Vesk {

// An element of an XML document, as the game's data readers see it: `id` is the tag, `data` the
// text content, `attributes` and `children` its containers, `root` and `parent` the elements above
// it; any other name reads the attribute of that name (the names of the element's operations are
// never taken for attributes) and writes change an attribute that exists. A write of a name that no
// attribute has is kept on this object only: attributes are made through `attributes`.
//
// An element is a handle: copies name the same element, and the document lives as long as any
// handle on it. Elements are moved or copied between documents, never deleted, so no handle ever
// names a freed element.
class XmlElement : public PropertyObject {
public:
    // An element without a tag, to be filled from a file (ReadXmlFile).
    XmlElement();
    // The root of a new document, with that tag.
    explicit XmlElement(const std::string& tag);
    XmlElement(std::shared_ptr<pugi::xml_document> document, pugi::xml_node element);

    // False for an element without a tag that nothing has filled yet.
    bool IsValid() const { return static_cast<bool>(element_); }

    std::string GetId() const;
    void SetId(const std::string& tag);
    // The text content, "" when there is none.
    std::string GetData() const;
    void SetData(const std::string& text);
    XmlAttributeContainer GetAttributes() const;
    XmlElementContainer GetChildren() const;

    // The root element of its document (logs "ROOT: " and the root's tag); nothing when unfilled.
    std::optional<XmlElement> GetRoot() const;
    // Makes `root` the root of this element's document. The old root tree stays alive out of sight
    // (handles on it stay valid); `root` itself is moved when it is of this document, else copied,
    // and then names the new root.
    bool SetRoot(XmlElement& root);
    // Its parent element (logs "PARENT: " and the parent's tag); nothing for a root.
    std::optional<XmlElement> GetParent() const;
    // Moves this element under `parent` (see AddChild).
    bool SetParent(XmlElement& parent) { return parent.AddChild(*this); }

    // Adds `child` as the last child: moved when it belongs to this document, else its tree is
    // copied and `child` names the copy from then on. An element cannot go below itself (false).
    bool AddChild(XmlElement& child);
    // Adds `child` before the element `before` (a child of this one; none: at the end).
    bool InsertChildBefore(XmlElement& child, const pugi::xml_node& before);

    // The tree as indented text.
    std::string GetAsString() const;

    const pugi::xml_node& GetNode() const { return element_; }
    const std::shared_ptr<pugi::xml_document>& GetDocument() const { return document_; }
    // Fills this element in place from a parsed document (what ReadXmlFile does).
    void TakeDocument(std::shared_ptr<pugi::xml_document> document);

    friend bool operator==(const XmlElement& a, const XmlElement& b) { return a.element_ == b.element_; }

protected:
    Value ReadProperty(const std::string& name) const override;
    bool WriteProperty(const std::string& name, const Value& value) override;

private:
    // Where elements that leave the tree go, so that they are never freed under a handle.
    pugi::xml_node Attic() const;

    std::shared_ptr<pugi::xml_document> document_;
    pugi::xml_node element_;
};

namespace XmlUtils {
// Fills `element` in place from an XML file (the save-folder rule and the data search folders
// apply); false with a logged line when the file is missing or is no XML, and `element` is left
// as it was.
bool ReadXmlFile(const std::string& path, XmlElement& element);
}  // namespace XmlUtils

}  // namespace Vesk
