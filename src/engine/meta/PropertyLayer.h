#pragma once

#include <map>
#include <string>

#include "engine/meta/NativeNamespaces.h"

namespace Vesk {

// The native side of the property layer, installed once at start-up before the first scene object
// is made: the host's native functions become operations of nested namespaces under Vesk.
class PropertyLayer {
public:
    // Builds the namespaces from the host's flat function table with the save-folder path rule. A
    // second call changes nothing.
    static void Install();
    static bool IsInstalled();
    // The installed namespaces (empty before Install).
    static const NativeNamespaces& Namespaces();

    // The desktop host's flat table, keys joined with "_": FileExists(path) -> flag,
    // ReadFile(path) -> text or nil, WriteFile(path, text) -> flag (written atomically), and
    // XmlUtils_ReadXmlFile(path) -> the document as indented text, or nil when the file is missing
    // or no XML.
    static std::map<std::string, NativeNamespaces::Function> HostFunctions();
};

}  // namespace Vesk
