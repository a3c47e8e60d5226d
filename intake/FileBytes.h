#pragma once

#include <optional>
#include <string>

namespace skarna {

// The whole content of a regular file; none when it cannot be opened or read
// (missing, a directory, no permission).
std::optional<std::string> readFileBytes(const std::string& path);

}  // namespace skarna
