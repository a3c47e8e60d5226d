#pragma once

#include <QToolButton>
#include <QWidget>

namespace skarna::window {

// Two captioned buttons of which exactly one is down, such as "Bars" | "Line":
// a switch whose two states are both written on it. isChecked() tells whether
// the first is down.
class ChoiceSwitch final : public QWidget {
    Q_OBJECT
public:
    ChoiceSwitch(const QString& first, const QString& second, QWidget* parent = nullptr);

    bool isChecked() const { return first_->isChecked(); }
    // Sets the state without a clicked signal: the view, not the user, changed it.
    void setChecked(bool first);
    QToolButton* first() const { return first_; }
    QToolButton* second() const { return second_; }

signals:
    // The user chose a state; true for the first.
    void clicked(bool first);

private:
    QToolButton* first_;
    QToolButton* second_;
};

}  // namespace skarna::window
