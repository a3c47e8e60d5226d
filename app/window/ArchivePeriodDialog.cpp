#include "app/window/ArchivePeriodDialog.h"

#include <algorithm>

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>

namespace skarna::window {
namespace {

constexpr std::int64_t LAST_MILLISECOND_OF_SECOND = 999;

QDateTimeEdit* utcEdit(std::int64_t ms, QWidget* parent) {
    // Whole seconds, as the edit shows them.
    const std::int64_t second = ms - ((ms % 1000) + 1000) % 1000;
    auto* edit = new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(second, QTimeZone::utc()), parent);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCalendarPopup(true);
    return edit;
}

}  // namespace

ArchivePeriodDialog::ArchivePeriodDialog(const ArchivePeriod& shown, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Archive Period (UTC)"));
    from_ = utcEdit(shown.empty() ? 0 : shown.fromMs, this);
    to_ = utcEdit(shown.empty() ? 0 : shown.toMs, this);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("From"), from_);
    layout->addRow(QStringLiteral("To"), to_);
    // A period that ends before it starts holds nothing: it is named, and OK waits for a period.
    reversed_ = new QLabel(QStringLiteral("\"From\" is after \"To\": no frame lies between them"), this);
    reversed_->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addRow(reversed_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons_);
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, &ArchivePeriodDialog::checkOrder);
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, &ArchivePeriodDialog::checkOrder);
    checkOrder();
    // Wide enough for the title, which the window frame would otherwise cut,
    // and for the note.
    const QMargins margins = layout->contentsMargins();
    setMinimumWidth(std::max(fontMetrics().horizontalAdvance(windowTitle()) + 160,
                             reversed_->sizeHint().width() + margins.left() + margins.right()));
}

void ArchivePeriodDialog::checkOrder() {
    const bool reversed = from_->dateTime() > to_->dateTime();
    reversed_->setVisible(reversed);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!reversed);
}

ArchivePeriod ArchivePeriodDialog::period() const {
    // The "to" second is included whole.
    return {from_->dateTime().toMSecsSinceEpoch(), to_->dateTime().toMSecsSinceEpoch() + LAST_MILLISECOND_OF_SECOND};
}

}  // namespace skarna::window
