#include "app/window/KeyStateTracker.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace skarna::window {

KeyStateTracker::KeyStateTracker(QObject* parent) : QObject(parent) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

KeyStateTracker::~KeyStateTracker() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void KeyStateTracker::press(KeyState& key) {
    if (!key.down) key.pressedSinceQuery = true;
    key.down = true;
}

ModifierKeys KeyStateTracker::newlyPressedKeys() {
    // A key counts when it is down and was pressed since the previous query;
    // each query starts a new "since" for both keys.
    const ModifierKeys keys{shift_.down && shift_.pressedSinceQuery, rightButton_.down && rightButton_.pressedSinceQuery};
    shift_.pressedSinceQuery = false;
    rightButton_.pressedSinceQuery = false;
    return keys;
}

bool KeyStateTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Shift && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) press(shift_);
            else release(shift_);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A Shift pressed outside the window reaches us only as a modifier of the click.
        if (mouse->modifiers().testFlag(Qt::ShiftModifier)) press(shift_);
        else release(shift_);
        if (mouse->button() == Qt::RightButton) {
            if (event->type() == QEvent::MouseButtonRelease) release(rightButton_);
            else press(rightButton_);
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace skarna::window
