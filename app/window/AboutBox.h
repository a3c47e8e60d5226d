#pragma once

#include <QWidget>

namespace skarna::window {

// The about box "Info": title, version, disclaimer and rights lines beside a
// picture of the satellite. It has no buttons and blocks nothing.
class AboutBox final : public QWidget {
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
