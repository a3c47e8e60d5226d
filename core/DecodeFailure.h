#pragma once

#include <stdexcept>
#include <string>

namespace skarna {

// A step of frame decoding that cannot be carried out (a division by zero in a
// conversion, a position outside the frame buffer). It ends the decoding of the
// current frame; whatever was stored before the step stays, and the capture
// reader goes on with the next frame.
class DecodeFailure : public std::runtime_error {
public:
    explicit DecodeFailure(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace skarna
