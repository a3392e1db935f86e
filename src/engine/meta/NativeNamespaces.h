#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

// The host's native functions as operations of nested namespaces under Vesk. The host hands over
// one flat table whose keys join the path with underscores ("Util_FileSystem_FileExists"); every
// key is split at each "_" (empty parts vanish): the parts but the last name namespaces, the last
// names the operation. Operations named FileExists, ReadFile, WriteFile or ReadXmlFile, in any
// namespace, pass their first argument through the save-path rule first.
class NativeNamespaces {
public:
    using Function = std::function<std::vector<Value>(const std::vector<Value>&)>;
    using PathRule = std::function<std::string(const std::string&)>;

    struct Namespace {
        std::map<std::string, Function> operations;
        std::map<std::string, std::unique_ptr<Namespace>> namespaces;
    };

    // Builds the namespaces from the flat table; the rule turns ":name" into a save-folder path
    // (without a rule paths pass unchanged).
    void Install(const std::map<std::string, Function>& flat, PathRule pathRule);

    // The namespace at "A.B" ("" is Vesk itself), or null.
    const Namespace* Find(const std::string& dottedPath) const;
    // Calls "A.B.Operation"; false when there is no such operation.
    bool Call(const std::string& dottedName, const std::vector<Value>& args,
              std::vector<Value>& results) const;

    const Namespace& Root() const { return root_; }

private:
    Namespace root_;
};

}  // namespace Vesk
