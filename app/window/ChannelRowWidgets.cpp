/*
 * Creates the widgets of each channel row whose place lies in one of the given containers: an
 * option button, a read-only value box and a unit label. show() then brings them up to a
 * ChannelPanel, keeping in each Row what its widgets show so that only the properties that changed
 * are set again. Rows placed as Hidden keep null widgets. The constructor, show() and the
 * accessors all treat them that way, so the widget pointers of such a row must never be used
 * unchecked.
 */
#include "app/window/ChannelRowWidgets.h"

#include <QApplication>

#include "app/window/FormLayout.h"
#include "app/window/WindowFonts.h"

namespace skarna::window {
namespace {

// Hidden gives no parent, and the constructor then leaves that row without widgets. The return
// after the switch covers a value outside the enum.
QWidget* containerOf(RowContainer container, const ChannelRowWidgets::Containers& containers) {
    switch (container) {
    case RowContainer::Frame2: return containers.Frame2;
    case RowContainer::EpsTab: return containers.epsTab;
    case RowContainer::ObcTab: return containers.obcTab;
    case RowContainer::GnssTab: return containers.gnssTab;
    case RowContainer::Hidden: return nullptr;
    }
    return nullptr;
}

void setBaseColour(QLineEdit* box, std::uint32_t bgr) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colourFromBgr(bgr));
    box->setPalette(palette);
}

// The text colour of a greyed box.
const QColor NOT_CARRIED_TEXT(140, 140, 140);

// A value the record's own frame did not carry, and the text of another
// record kept because the form has none for this record's value, are greyed,
// and the tool tip says why.
void showCarried(QLineEdit* box, bool carried, const std::string& valueWithoutText) {
    QString why;
    if (!carried) {
        why = QStringLiteral("Not in this record's frame: the value is kept from an earlier frame");
    } else if (!valueWithoutText.empty()) {
        why = box->text().isEmpty()
                  ? QStringLiteral("This record's value %1 has no text").arg(QString::fromLatin1(valueWithoutText))
                  : QStringLiteral("This record's value %1 has no text: the box still shows the text of a record shown before")
                        .arg(QString::fromLatin1(valueWithoutText));
    }
    QPalette palette = box->palette();
    // With no reason to give, the box gets the application palette's text colour back, so a row
    // greyed for an earlier record returns to normal.
    palette.setColor(QPalette::Text, why.isEmpty() ? QApplication::palette(box).color(QPalette::Text) : NOT_CARRIED_TEXT);
    box->setPalette(palette);
    box->setToolTip(why);
}

}  // namespace

ChannelRowWidgets::ChannelRowWidgets(const Containers& containers, double logicalDpi,
                                     std::function<void(int)> onOptionClicked) {
    const QFont narrow = windowFont(QStringLiteral("Arial Narrow"), 6.75);
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        const ChannelRowPlace place = channelRowPlace(i);
        QWidget* parent = containerOf(place.container, containers);
        // The row's pointers stay null. show() skips such a row by testing option.
        if (!parent) continue;
        Row& row = rows_[static_cast<std::size_t>(i)];
        const QString index = QString::number(i);

        row.option = new QRadioButton(parent);
        row.option->setObjectName(QStringLiteral("Option1(%1)").arg(index));
        row.option->setGeometry(pixelRect(place.caption, logicalDpi));
        // Exclusivity is the logic's: it turns every other row off when a channel is selected.
        row.option->setAutoExclusive(false);
        row.option->setFocusPolicy(Qt::NoFocus);
        // The index is captured by value, so each button reports its own row. Using the button as
        // context ends the connection when the button goes.
        QObject::connect(row.option, &QRadioButton::clicked, row.option, [onOptionClicked, i] { onOptionClicked(i); });

        row.value = new QLineEdit(parent);
        row.value->setObjectName(QStringLiteral("Text1(%1)").arg(index));
        row.value->setGeometry(pixelRect(place.value, logicalDpi));
        row.value->setReadOnly(true);
        row.value->setFocusPolicy(Qt::ClickFocus);
        row.value->setTextMargins(0, 0, 0, 0);
        if (i == 12 || i == 13) row.value->setFont(narrow);

        row.unit = new QLabel(parent);
        row.unit->setObjectName(QStringLiteral("Label2(%1)").arg(index));
        row.unit->setGeometry(pixelRect(place.unit, logicalDpi));
        row.unit->setAlignment((place.unitRightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

void ChannelRowWidgets::show(const ChannelPanel& panel) {
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        Row& row = rows_[static_cast<std::size_t>(i)];
        if (!row.option) continue;
        const ChannelRow& wanted = panel.rows[static_cast<std::size_t>(i)];
        // On a row's first call every property is set, whatever the cache holds. After that only
        // changed ones are set.
        const bool all = !row.shown;
        row.shown = true;
        if (all || row.caption != wanted.caption) {
            row.caption = wanted.caption;
            row.option->setText(QString::fromLatin1(wanted.caption));
        }
        const bool textChanged = row.valueText != wanted.valueText;
        if (all || textChanged) {
            row.valueText = wanted.valueText;
            row.value->setText(QString::fromLatin1(wanted.valueText));
            // Shows the start of a text longer than the box rather than its end.
            row.value->setCursorPosition(0);
        }
        if (all || row.unitText != wanted.unitText) {
            row.unitText = wanted.unitText;
            row.unit->setText(QString::fromLatin1(wanted.unitText));
        }
        if (all || row.backColour != wanted.backColour) {
            row.backColour = wanted.backColour;
            setBaseColour(row.value, wanted.backColour);
        }
        // The tool tip's wording depends on whether the box shows any text, so a new text also
        // redoes the carried note.
        if (all || textChanged || row.carried != wanted.carried || row.valueWithoutText != wanted.valueWithoutText) {
            row.carried = wanted.carried;
            row.valueWithoutText = wanted.valueWithoutText;
            showCarried(row.value, wanted.carried, wanted.valueWithoutText);
        }
        // A click checks the button without passing through show(), so the button's own state is
        // compared too. Otherwise a click on a row the panel does not choose would stay checked.
        if (all || row.chosen != wanted.chosen || row.option->isChecked() != wanted.chosen) {
            row.chosen = wanted.chosen;
            row.option->setChecked(wanted.chosen);
        }
    }
}

}  // namespace skarna::window
