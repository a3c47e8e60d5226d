#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

namespace skarna::window {

// Where the window's own top-level windows go: inside the free area of their
// screen (without panels and docks), with the frame the window manager puts
// around them, title bar included.

// The free area of the screen the widget is on, or of the primary screen.
QRect freeScreenArea(const QWidget* widget);
// The free area of the screen at a point of the desktop, or of the primary screen.
QRect freeScreenAreaAt(const QPoint& point);
// Tests stand in screens of other sizes with it, given by their free areas,
// the primary screen's first; a window or point on none of them is on the
// primary one. No areas give the real screens back.
void setFreeScreenAreasForTests(const QList<QRect>& areas);

// The frame around a top-level window. Before the window manager has framed
// it (the first show), the window system knows no frame yet: a title bar and
// frame edges of the style's size, and a bottom edge of at least 6 px, are
// allowed for, so that the frame that comes later still finds room.
QMargins windowFrame(const QWidget* window);

// The frame geometry for a window that wants `wanted` as its client size:
// as large as the area takes with the frame around it, at `place` (the
// frame's top-left) where the whole frame fits there, else centred in the area.
QRect fitFrame(const QRect& area, const QMargins& frame, const QSize& wanted, const QPoint* place = nullptr);

// Where a window restored to `kept` (its inner area) goes at its first show,
// as a frame geometry; nothing where it stays as it was restored. Where the
// window manager has framed the window (`framed`), the kept place stays if the
// frame fits the area; before that only the inner area has to fit, since the
// frame is then but a guess: the place is looked at again once it is known.
// A place that does not fit is made as large as the area takes, and stays
// where its frame fits there, else goes to the area's centre.
std::optional<QRect> placeRestored(const QRect& area, const QMargins& frame, bool framed, const QRect& kept);

// Moves a window so that its frame stands at `frame`'s top-left. Before the
// window manager has framed it, the window system places the window itself
// there, so it goes as far in as the frame allowed for.
void moveFrameTo(QWidget* window, const QRect& frame, const QMargins& allowed);

// Makes a dialog about to be shown no larger than its screen's free area, its
// frame included. Qt itself moves a dialog into the screen when it shows it,
// but keeps its size, which at a large scale factor can exceed a small screen.
void fitDialogIntoScreen(QWidget* dialog);

}  // namespace skarna::window
