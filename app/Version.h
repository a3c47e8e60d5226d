#pragma once

namespace skarna {

// The program's version, as the build sets it ("1.0.0").
const char* programVersion();

}  // namespace skarna
