#pragma once

#include <QDialog>

class QLabel;

namespace skarna::window {

// The about box "Info": title, its own version line and the program's version,
// disclaimer and rights lines beside a picture of the satellite. It belongs to
// the main window, has no buttons, blocks nothing and closes with Escape.
class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);

    // Shows the box centred on its owner and inside the screen's free area,
    // or brings it to the front.
    void showCentred();
    // Sizes the box for the room its screen leaves (its frame taken off).
    void fitTo(const QSize& room);

private:
    static constexpr int WIDTH = 520;
    static constexpr int PICTURE_SIZE = 120;
    static constexpr int LEAST_PICTURE_SIZE = 40;
    static constexpr int MARGIN = 14;

    QLabel* picture_ = nullptr;
};

// The picture at the right of the about box: a small satellite with its solar
// panels and antenna, drawn at any size.
QPixmap satellitePicture(int size);

}  // namespace skarna::window
