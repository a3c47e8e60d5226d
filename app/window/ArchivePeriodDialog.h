#pragma once

#include <QDialog>

#include "archive/ArchivePeriod.h"

class QDateTimeEdit;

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

private:
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
};

}  // namespace skarna::window
