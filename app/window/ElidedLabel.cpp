/*
 * Keeps the whole text apart from the text drawn and recomputes the drawn, right-elided text
 * whenever the text or the width changes. The size hints ask for the whole text's width but let
 * the label shrink to twelve average characters.
 */
#include "app/window/ElidedLabel.h"

#include <QResizeEvent>
#include <algorithm>

namespace skarna::window {
namespace {

// Never narrower than this many characters, so that the start of the text stays readable.
constexpr int LEAST_CHARACTERS = 12;

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Plain text, so characters that could read as markup are drawn and measured as they are.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setWholeText(const QString& text) {
    // An unchanged text returns before the geometry and the elision are redone.
    if (text == whole_) return;
    whole_ = text;
    setToolTip(text);
    // sizeHint follows whole_, so the layout must ask again.
    updateGeometry();
    showElided();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(whole_) + 2 * margin() + margins.left() + margins.right(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * LEAST_CHARACTERS, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showElided();
}

void ElidedLabel::showElided() {
    // A tiny label can give a negative room; it is clamped to zero below.
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(whole_, Qt::ElideRight, std::max(0, room));
    // setText only on a change, so a resize that keeps the same cut does not reset the label.
    if (text() != shown) setText(shown);
}

}  // namespace skarna::window
