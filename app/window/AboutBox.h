#pragma once

#include <QDialog>

namespace skarna::window {

// The about box "Info": title, its own version line and the program's version,
// disclaimer and rights lines beside a picture of the satellite. It belongs to
// the main window, has no buttons, blocks nothing and closes with Escape.
class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);

    // Shows the box centred on its owner, or brings it to the front.
    void showCentred();
};

// The picture at the right of the about box: a small satellite with its solar
// panels and antenna, drawn at any size.
QPixmap satellitePicture(int size);

}  // namespace skarna::window
