#pragma once

#include <string>
#include <vector>

namespace skarna {

// The description of the sections of each decoded OBC block, shown by List2.
// Lines are only ever added at the end; only the KISS load command empties it.
struct SectionListing {
    std::vector<std::string> lines;
};

}  // namespace skarna
