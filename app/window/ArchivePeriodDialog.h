#pragma once

#include <QDialog>

#include "archive/ArchivePeriod.h"

class QDateTimeEdit;
class QDialogButtonBox;
class QLabel;

namespace skarna::window {

// Archive > "From … To …": the first and the last UTC time of a period, to the
// second, both included; starts with the period shown.
class ArchivePeriodDialog final : public QDialog {
    Q_OBJECT
public:
    ArchivePeriodDialog(const ArchivePeriod& shown, QWidget* parent = nullptr);
    ArchivePeriod period() const;

    QDateTimeEdit* from() const { return from_; }
    QDateTimeEdit* to() const { return to_; }
    QDialogButtonBox* buttons() const { return buttons_; }
    // Shown while "From" is after "To" (OK is then disabled).
    QLabel* reversedNote() const { return reversed_; }

private:
    void checkOrder();

    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLabel* reversed_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace skarna::window
