/*
 * Hands out the stored delay, then doubles it, capped at LONGEST.
 */
#include "app/ReconnectDelay.h"

#include <algorithm>

namespace skarna {

std::chrono::seconds ReconnectDelay::next() {
    const std::chrono::seconds delay = next_;
    next_ = std::min(next_ * 2, LONGEST);
    return delay;
}

}  // namespace skarna
