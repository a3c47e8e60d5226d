/*
 * Builds two checkable tool buttons in one exclusive button group, set edge to edge with no
 * margins or spacing, and turns a click on either into a single clicked(bool) signal. setChecked
 * moves the state from code without reaching the listeners of either button.
 */
#include "app/window/ChoiceSwitch.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace skarna::window {
namespace {

// Checkable so the exclusive group can keep one button down; text only, and focus by Tab alone so
// that a mouse click does not take the focus.
QToolButton* makeButton(const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

ChoiceSwitch::ChoiceSwitch(const QString& first, const QString& second, QWidget* parent)
    : QWidget(parent), first_(makeButton(first, this)), second_(makeButton(second, this)) {
    first_->setObjectName(first);
    second_->setObjectName(second);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(first_);
    group->addButton(second_);
    // The first button starts down, so isChecked() is true before any click.
    first_->setChecked(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first_);
    layout->addWidget(second_);
    // QToolButton::clicked comes from the user or click(), not from setChecked, so these lambdas
    // report only the user's choices.
    connect(first_, &QToolButton::clicked, this, [this] { emit clicked(true); });
    connect(second_, &QToolButton::clicked, this, [this] { emit clicked(false); });
}

void ChoiceSwitch::setChecked(bool first) {
    // The blockers silence both buttons' own signals while the group unchecks the other one.
    const QSignalBlocker blockFirst(first_), blockSecond(second_);
    (first ? first_ : second_)->setChecked(true);
}

}  // namespace skarna::window
