#pragma once

#include <map>
#include <string>

#include "engine/core/Value.h"

namespace Vesk {

// An object whose fields can be read and written by name (tweens, screen descriptions and track
// descriptions address fields as text). A name is answered by the most derived handler first:
// a game class overrides ReadProperty/WriteProperty and falls back to its base kind's. A write that
// no handler takes is kept as an ordinary member under that name, and reading the name gives it back.
class PropertyObject {
public:
    virtual ~PropertyObject() = default;

    Value GetProperty(const std::string& name) const;
    void SetProperty(const std::string& name, const Value& value);

    // The full name of the game class bound to this object ("Vesk.Layer"); empty: none.
    const std::string& GetBoundClass() const { return boundClass_; }
    void SetBoundClass(std::string name) { boundClass_ = std::move(name); }

    // Ordinary members only (what no handler answered).
    Value GetMember(const std::string& name) const;
    void SetMember(const std::string& name, const Value& value);

protected:
    // Nil when the name is not answered here.
    virtual Value ReadProperty(const std::string& name) const;
    // False when the name is no property write here.
    virtual bool WriteProperty(const std::string& name, const Value& value);

private:
    std::map<std::string, Value> members_;
    std::string boundClass_;
};

}  // namespace Vesk
