/*
 * Turns a flat map of underscore-joined names into a tree of namespaces, then finds and calls
 * operations in it by dotted names. The path rule is wrapped around a function when it is
 * installed, so Call treats all operations alike.
 */
#include "engine/meta/NativeNamespaces.h"

#include <set>

namespace Vesk {

namespace {
// "a__b" gives "a" and "b", and an empty text gives no parts, which is why Find("") ends at the
// root.
std::vector<std::string> SplitNonEmpty(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool TakesPath(const std::string& name) {
    static const std::set<std::string> names{"FileExists", "ReadFile", "WriteFile", "ReadXmlFile"};
    return names.count(name) != 0;
}
}  // namespace

void NativeNamespaces::Install(const std::map<std::string, Function>& flat, PathRule pathRule) {
    for (const auto& [key, function] : flat) {
        auto parts = SplitNonEmpty(key, '_');
        // Skips keys made only of underscores, and empty functions, which would throw when called.
        if (parts.empty() || !function) continue;
        Namespace* ns = &root_;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            // An existing child is reused, so keys with a common prefix meet in one namespace and
            // a second Install adds to the tree.
            auto& child = ns->namespaces[parts[i]];
            if (!child) child = std::make_unique<Namespace>();
            ns = child.get();
        }
        const std::string& name = parts.back();
        if (TakesPath(name) && pathRule) {
            // A copy, since clang 14 cannot capture a structured binding.
            ns->operations[name] = [function = function, pathRule](const std::vector<Value>& args) {
                // The arguments are const, so the path is replaced in a copy; a missing or
                // non-text first argument passes unchanged.
                std::vector<Value> resolved = args;
                if (!resolved.empty() && resolved[0].IsText()) resolved[0] = pathRule(resolved[0].AsText());
                return function(resolved);
            };
        } else {
            ns->operations[name] = function;
        }
    }
}

const NativeNamespaces::Namespace* NativeNamespaces::Find(const std::string& dottedPath) const {
    const Namespace* ns = &root_;
    for (const auto& part : SplitNonEmpty(dottedPath, '.')) {
        auto it = ns->namespaces.find(part);
        if (it == ns->namespaces.end()) return nullptr;
        ns = it->second.get();
    }
    return ns;
}

// "A.B.Op" looks for "Op" in "A.B", and a name without a dot is looked up in the root. When false
// is returned, `results` is untouched.
bool NativeNamespaces::Call(const std::string& dottedName, const std::vector<Value>& args,
                            std::vector<Value>& results) const {
    auto dot = dottedName.rfind('.');
    const Namespace* ns = Find(dot == std::string::npos ? std::string() : dottedName.substr(0, dot));
    if (!ns) return false;
    auto it = ns->operations.find(dot == std::string::npos ? dottedName : dottedName.substr(dot + 1));
    if (it == ns->operations.end()) return false;
    results = it->second(args);
    return true;
}

}  // namespace Vesk
