/*
 * Builds the non-modal "Info" dialog: a text column (title, the box's version line beside the
 * program's version, a grey disclaimer and rights lines) next to a label holding the satellite
 * that satellitePicture draws. The constructor lays the widgets out and fits the box to its
 * default width with unlimited height. showCentred later refits it to the free screen area, minus
 * the window frame, and then places it. fitTo changes picture_'s pixmap and visibility and the
 * layout's margins on each call, so every fit first restores the full picture and margins before
 * measuring.
 */
#include "app/window/AboutBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Version.h"
#include "app/window/ScreenFit.h"
#include "app/window/WindowFonts.h"

namespace skarna::window {
namespace {

const char* const VERSION_LINE = "Version 0.8    (26 November 2020)";

const char* const DISCLAIMER =
    "This software is provided as it is, without any warranty, express or implied, "
    "including but not limited to warranties of merchantability, fitness for a particular "
    "purpose and non-infringement. In no event shall the authors or the holders of its rights "
    "be liable for any claim, damage or other liability, whether in contract, tort or otherwise, "
    "arising from, out of or in connection with the software or its use.";

const char* const RIGHTS_LINES[] = {
    "Decoder and channel tables: the Skarna-1 ground segment team.",
    "Free for use by radio amateurs and ground stations receiving Skarna-1.",
    "Reports of reception and decoding are welcome through the project's ground-station network.",
};

// Word wrap lets long lines fold to the box's width, which is what lets fitTo's heightForWidth
// grow as the box narrows.
QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

}  // namespace

QPixmap satellitePicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn in a 100 by 100 space: at size 40 the factor is 0.4, so the
    // 20-unit body becomes 8 pixels.
    painter.scale(size / 100.0, size / 100.0);

    // The orbit behind the satellite.
    painter.setPen(QPen(QColor(180, 200, 230), 2, Qt::DashLine));
    painter.drawEllipse(QRectF(6, 30, 88, 40));

    // The origin moves to the centre and the satellite tilts 20 degrees, so the parts below are
    // placed around (0, 0).
    painter.translate(50, 50);
    painter.rotate(-20);
    // Solar panels with their cells.
    const QColor cellBlue(30, 60, 140);
    for (int side : {-1, 1}) {
        // Each panel is 30 units wide, from -44 to -14 on the left and from 14 to 44 on the right.
        const QRectF panel(side < 0 ? -44 : 14, -9, 30, 18);
        painter.setPen(QPen(QColor(90, 90, 110), 1));
        painter.setBrush(cellBlue);
        painter.drawRect(panel);
        painter.setPen(QPen(QColor(120, 150, 210), 0.6));
        // Three dividers at 7.5-unit steps split the 30-unit panel into four columns of cells.
        for (int k = 1; k < 4; ++k) painter.drawLine(QPointF(panel.left() + k * 7.5, panel.top()), QPointF(panel.left() + k * 7.5, panel.bottom()));
        painter.drawLine(QPointF(panel.left(), 0), QPointF(panel.right(), 0));
        painter.setPen(QPen(QColor(110, 110, 110), 2));
        // The strut joins the body's edge at ±10 to the panel's inner edge at ±14.
        painter.drawLine(QPointF(side * 10, 0), QPointF(side * 14, 0));
    }
    // The body, a small cube.
    painter.setPen(QPen(QColor(90, 70, 20), 1));
    painter.setBrush(QColor(214, 170, 60));
    painter.drawRect(QRectF(-10, -10, 20, 20));
    painter.setBrush(QColor(240, 200, 90));
    painter.drawRect(QRectF(-6, -6, 12, 12));
    // The antenna and its signal.
    painter.setPen(QPen(QColor(70, 70, 70), 1.5));
    painter.drawLine(QPointF(0, -10), QPointF(0, -26));
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(QPointF(0, -27), 2, 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(200, 40, 40), 1.2));
    // Angles are in sixteenths of a degree: each arc runs from 30 to 150 degrees, over the
    // antenna's tip.
    for (int r : {6, 10}) painter.drawArc(QRectF(-r, -27 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    return pixmap;
}

AboutBox::AboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    // Non-modal, so the main window stays usable while the box is open.
    setModal(false);
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    // A filled white background behind the picture's white pixmap, so both read as one surface.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFont(defaultControlFont());

    auto* text = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Skarna-1 Telemetry Decoder"), this);
    title->setObjectName(QStringLiteral("Title"));
    title->setFont(windowFont(QStringLiteral("MS Sans Serif"), 15.75, true));
    text->addWidget(title);

    auto* version = new QLabel(QString::fromLatin1(VERSION_LINE), this);
    version->setObjectName(QStringLiteral("Version"));
    version->setFrameShape(QFrame::Box);
    version->setAlignment(Qt::AlignCenter);
    version->setContentsMargins(6, 3, 6, 3);
    // The program's own version, as the build sets it, beside the box's version line.
    auto* programVersion = new QLabel(QStringLiteral("skarna-viewer %1").arg(QLatin1String(skarna::programVersion())), this);
    programVersion->setObjectName(QStringLiteral("ProgramVersion"));
    programVersion->setAlignment(Qt::AlignCenter);
    auto* versions = new QHBoxLayout;
    versions->addWidget(version, 1);
    versions->addWidget(programVersion);
    text->addLayout(versions);

    auto* disclaimer = label(QString::fromLatin1(DISCLAIMER), this);
    disclaimer->setObjectName(QStringLiteral("Disclaimer"));
    QPalette grey = disclaimer->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    disclaimer->setPalette(grey);
    text->addSpacing(6);
    text->addWidget(disclaimer);
    text->addSpacing(6);
    for (const char* line : RIGHTS_LINES) text->addWidget(label(QString::fromLatin1(line), this));
    text->addStretch();

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Picture"));
    picture_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(MARGIN);
    layout->addLayout(text, 1);
    layout->addWidget(picture_);
    // With unlimited height the first measurement already fits, so the box starts with the full
    // picture and margins.
    fitTo(QSize(WIDTH, QWIDGETSIZE_MAX));
}

void AboutBox::fitTo(const QSize& room) {
    // The box keeps its width where there is room; on a smaller screen it
    // narrows and its picture shrinks, so that the text keeps most of the
    // width, until the wrapped text fits the height too.
    const int width = std::min(WIDTH, room.width());
    // Measured with the picture and the full margins, whatever an earlier fit
    // to a smaller screen left out.
    picture_->setVisible(true);
    layout()->setContentsMargins(QMargins(1, 1, 1, 1) * MARGIN);
    // The picture takes at most a quarter of the width: at 520 it stays 120, and at 300 it is 75.
    int pictureSize = std::min(PICTURE_SIZE, width / 4);
    int height = 0;
    // Each step drops a quarter: 120, 90, 68, 51, 39, which stops the loop once it is at or below
    // 40.
    for (;; pictureSize -= pictureSize / 4) {
        picture_->setPixmap(satellitePicture(pictureSize));
        layout()->invalidate();
        // heightForWidth gives no positive height when the layout has none for a width; the size
        // hint's height stands in.
        height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        if (height <= room.height() || pictureSize <= LEAST_PICTURE_SIZE) break;
    }
    // The text before the picture: on the smallest screens the picture goes,
    // and the margins narrow.
    const bool roomy = height <= room.height();
    picture_->setVisible(roomy);
    layout()->setContentsMargins(QMargins(1, 1, 1, 1) * (roomy ? MARGIN : MARGIN / 2));
    layout()->invalidate();
    // Hiding the picture and narrowing the margins change the wrapped height, so it is measured
    // again only in that case.
    if (!roomy) height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // The height is capped at the room, so on the smallest screens the box can be shorter than its
    // contents.
    setFixedSize(width, std::min(height, room.height()));
}

void AboutBox::showCentred() {
    const QRect area = freeScreenArea(parentWidget() ? parentWidget() : this);
    // With no known free area, the box opens at its current size and place.
    if (area.isEmpty()) {
        show();
        return;
    }
    const QMargins frame = windowFrame(this);
    // The room excludes the window frame, so the framed box fits the area.
    fitTo(area.size().shrunkBy(frame));
    // Centred on its owner; where the box would leave the screen there, centred on the screen.
    const QRect owner = parentWidget() ? parentWidget()->frameGeometry() : area;
    // The top-left of the client area that puts the framed box's centre on the owner's centre.
    const QPoint place = owner.center() - QRect(QPoint(), size().grownBy(frame)).center();
    move(fitFrame(area, frame, size(), &place).topLeft());
    show();
    raise();
    activateWindow();
}

}  // namespace skarna::window
