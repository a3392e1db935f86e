#pragma once

#include <stdexcept>
#include <string>

namespace Vesk {

// A programming error with its exact message. `reported` is set once a traceback boundary has
// sent it to analytics, so nested boundaries report it only once.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    bool reported = false;
};

}  // namespace Vesk
