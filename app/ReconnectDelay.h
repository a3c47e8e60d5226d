#pragma once

#include <chrono>

namespace skarna {

// How long to wait before connecting again to a server that refused or lost
// the connection: 1 s, doubling to 30 s, so that a server that is down for a
// while is asked twice a minute and one that restarts is found at once. A
// connection that comes about starts the count again.
class ReconnectDelay {
public:
    static constexpr std::chrono::seconds FIRST{1};
    static constexpr std::chrono::seconds LONGEST{30};

    // The delay before the next attempt; each call doubles the one after it.
    std::chrono::seconds next();
    // A connection was made: the next failure waits FIRST again.
    void reset() { next_ = FIRST; }

private:
    std::chrono::seconds next_ = FIRST;
};

}  // namespace skarna
