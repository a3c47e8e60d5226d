#pragma once

#include <string>

namespace skarna {

struct FrameBuffer;

// The Debug tab's switches and text: the hex dump of each frame of a ticked kind
// is appended to the text. The text starts empty and is never cleared.
struct DebugEcho {
    bool Check3 = false;  // "GNSS": text messages (Data Type 3)
    bool Check4 = false;  // "EPS": Data Type 254
    bool Check5 = false;  // "OBC": decodable Data Type 128 blocks
    std::string text;
};

// With the switch ticked, the text gains the frame's hex dump and CR LF.
void debugEcho(DebugEcho& echo, bool DebugEcho::*checkBox, const FrameBuffer& buffer);

}  // namespace skarna
