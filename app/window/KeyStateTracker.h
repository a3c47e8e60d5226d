#pragma once

#include <QObject>

#include "core/Platform.h"

namespace skarna::window {

// The key state for Shift and the right mouse button, answered from the
// application's own input events: an application-wide event filter follows
// each key's up/down state and remembers a press until the next query reports it.
class KeyStateTracker final : public QObject, public KeyStateQuery {
    Q_OBJECT
public:
    explicit KeyStateTracker(QObject* parent = nullptr);
    ~KeyStateTracker() override;

    ModifierKeys newlyPressedKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeyState {
        bool down = false;
        bool pressedSinceQuery = false;
    };
    void press(KeyState& key);
    static void release(KeyState& key) { key.down = false; }

    KeyState shift_;
    KeyState rightButton_;
};

}  // namespace skarna::window
