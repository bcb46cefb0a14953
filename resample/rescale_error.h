#pragma once

#include <stdexcept>

namespace vistrel {

// A failure of the rescale; what() is the message shown to the user.
class RescaleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DivisionByZeroError : public RescaleError {
  public:
    DivisionByZeroError() : RescaleError("Floating point division by zero") {}
};

}  // namespace vistrel
