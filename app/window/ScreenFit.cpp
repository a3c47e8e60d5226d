#include "app/window/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace skarna::window {
namespace {

// The bottom edge allowed for before the window manager's frame is known.
constexpr int LEAST_BOTTOM_EDGE = 6;

QList<QRect>& screensForTests() {
    static QList<QRect> areas;
    return areas;
}

QRect screenForTestsAt(const QPoint& point) {
    for (const QRect& area : screensForTests())
        if (area.contains(point)) return area;
    return screensForTests().constFirst();
}

QRect availableArea(const QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

QRect freeScreenArea(const QWidget* widget) {
    if (!screensForTests().isEmpty()) return screenForTestsAt(widget ? widget->window()->geometry().center() : QPoint());
    return availableArea(widget ? widget->screen() : nullptr);
}

QRect freeScreenAreaAt(const QPoint& point) {
    if (!screensForTests().isEmpty()) return screenForTestsAt(point);
    return availableArea(QGuiApplication::screenAt(point));
}

void setFreeScreenAreasForTests(const QList<QRect>& areas) { screensForTests() = areas; }

QMargins windowFrame(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    // Not framed yet. Window managers draw their title bars and edges about as
    // large as the style draws those of its own subwindows; many draw the
    // bottom edge thicker, as a grip to resize by (Openbox's is 5 px).
    const QStyle* style = window->style();
    const int edge = std::max(style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window), 4);
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(edge, titleBar + edge, edge, std::max(edge, LEAST_BOTTOM_EDGE));
}

QRect fitFrame(const QRect& area, const QMargins& frame, const QSize& wanted, const QPoint* place) {
    const QSize room = area.size().shrunkBy(frame);
    QRect placed(QPoint(), wanted.boundedTo(room).grownBy(frame));
    if (place) placed.moveTopLeft(*place);
    if (!place || !area.contains(placed)) placed.moveCenter(area.center());
    return placed;
}

std::optional<QRect> placeRestored(const QRect& area, const QMargins& frame, bool framed, const QRect& kept) {
    if (area.contains(kept.marginsAdded(framed ? frame : QMargins()))) return std::nullopt;
    const QPoint place = kept.marginsAdded(frame).topLeft();
    return fitFrame(area, frame, kept.size(), &place);
}

void moveFrameTo(QWidget* window, const QRect& frame, const QMargins& allowed) {
    const bool framed = window->frameGeometry() != window->geometry();
    window->move(framed ? frame.topLeft() : frame.topLeft() + QPoint(allowed.left(), allowed.top()));
}

void fitDialogIntoScreen(QWidget* dialog) {
    const QRect area = freeScreenArea(dialog->parentWidget() ? dialog->parentWidget() : dialog);
    if (area.isEmpty()) return;
    const QMargins frame = windowFrame(dialog);
    // A dialog's layout may ask for more than a small screen has; the screen wins.
    dialog->setMinimumSize(dialog->minimumSizeHint().boundedTo(area.size().shrunkBy(frame)));
    const QSize wanted = dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : dialog->sizeHint();
    const QRect fitted = fitFrame(area, frame, wanted);
    dialog->resize(fitted.size().shrunkBy(frame));
}

}  // namespace skarna::window
