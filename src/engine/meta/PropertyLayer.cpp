/*
 * Supplies file functions to a namespace tree that is shared by the whole process and filled once.
 * Calls made through the tree have their path resolved by Path first, while functions taken
 * directly from HostFunctions use the path as given. Bad arguments and failed file access come
 * back as nil or false.
 */
#include "engine/meta/PropertyLayer.h"

#include <utility>
#include <vector>

#include "engine/meta/XmlElement.h"
#include "engine/system/Path.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

struct LayerState {
    NativeNamespaces namespaces;
    bool installed = false;
};

// The state is created on first use and lives until the program ends, so references to its
// namespaces stay valid.
LayerState& State() {
    static LayerState state;
    return state;
}

// The first argument as a path; "" when it is no text.
std::string PathArgument(const std::vector<Value>& args) {
    return !args.empty() && args[0].IsText() ? args[0].AsText() : std::string();
}

}  // namespace

std::map<std::string, NativeNamespaces::Function> PropertyLayer::HostFunctions() {
    std::map<std::string, NativeNamespaces::Function> flat;
    flat["FileExists"] = [](const std::vector<Value>& args) {
        const std::string path = PathArgument(args);
        return std::vector<Value>{!path.empty() && platform::FileExists(path)};
    };
    flat["ReadFile"] = [](const std::vector<Value>& args) {
        std::string text;
        const std::string path = PathArgument(args);
        // Nil tells a failed read apart from a file whose text is empty.
        if (path.empty() || !platform::ReadFile(path, text)) return std::vector<Value>{Value()};
        return std::vector<Value>{std::move(text)};
    };
    flat["WriteFile"] = [](const std::vector<Value>& args) {
        const std::string path = PathArgument(args);
        // Content that is not text, such as a number, is refused without touching the file.
        if (path.empty() || args.size() < 2 || !args[1].IsText()) return std::vector<Value>{false};
        return std::vector<Value>{platform::WriteFileAtomic(path, args[1].AsText())};
    };
    // The underscore places this operation in the XmlUtils namespace, while the others sit at the
    // root. The result is the element written out as text.
    flat["XmlUtils_ReadXmlFile"] = [](const std::vector<Value>& args) {
        XmlElement element;
        const std::string path = PathArgument(args);
        if (path.empty() || !XmlUtils::ReadXmlFile(path, element)) return std::vector<Value>{Value()};
        return std::vector<Value>{element.GetAsString()};
    };
    return flat;
}

void PropertyLayer::Install() {
    auto& state = State();
    // Repeated calls do nothing, so the operations are not replaced.
    if (state.installed) return;
    state.namespaces.Install(HostFunctions(), [](const std::string& path) { return Path(path); });
    state.installed = true;
}

bool PropertyLayer::IsInstalled() {
    return State().installed;
}

// Until Install has run, the tree is empty and Call on it returns false.
const NativeNamespaces& PropertyLayer::Namespaces() {
    return State().namespaces;
}

}  // namespace Vesk
