#pragma once

#include <QLabel>

namespace skarna::window {

// A one-line label that shows as much of its text as its width takes, cut at
// the end with "…" where it is too long, the whole text in its tool tip. It
// asks for the room of the whole text but can be made narrower, so that a long
// text never widens the window.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setWholeText(const QString& text);
    const QString& wholeText() const { return whole_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showElided();

    QString whole_;
};

}  // namespace skarna::window
