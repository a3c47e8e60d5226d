/*
 * Runs a modal dialog filled with the stored server address and checks the entry with
 * parseServerAddress when Connect is pressed. A parse failure shows its problem text in the red
 * label and leaves the dialog open. Only an accepted, parsed address is returned and written back
 * to the settings.
 */
#include "app/window/ConnectDialog.h"

#include "app/window/WindowSettings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace skarna::window {

std::optional<ServerAddress> askForServer(QWidget* parent, WindowSettings& settings) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ConnectDialog"));
    dialog.setWindowTitle(QStringLiteral("Connect to KISS Server"));
    const ServerAddress offered = settings.liveServer();
    auto* host = new QLineEdit(QString::fromStdString(offered.host), &dialog);
    host->setObjectName(QStringLiteral("host"));
    auto* port = new QSpinBox(&dialog);
    port->setObjectName(QStringLiteral("port"));
    // A stored port outside 1 to 65535 is clamped by the spin box.
    port->setRange(1, 65535);
    port->setValue(offered.port);
    auto* problem = new QLabel(&dialog);
    problem->setObjectName(QStringLiteral("problem"));
    problem->setStyleSheet(QStringLiteral("color: #B00000"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Connect"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("&Host (name, IPv4 or IPv6 address):"), host);
    form->addRow(QStringLiteral("&Port:"), port);
    form->addRow(problem);
    form->addRow(buttons);

    std::optional<ServerAddress> chosen;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The lambda captures by reference; chosen is set just before accept(), so a dialog that is
    // cancelled or closed leaves it empty.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        QString text = host->text().trimmed();
        // A whole HOST:PORT written into the host field ("127.0.0.1:8100",
        // "[::1]:8100") gives both; a bare IPv6 address has more than one ":".
        if (text.startsWith(QLatin1Char('[')) || text.count(QLatin1Char(':')) == 1) {
            if (const ServerAddressParse whole = parseServerAddress(text.toStdString()); whole.address) {
                chosen = whole.address;
                dialog.accept();
                return;
            }
        }
        // The host as it may be written in HOST:PORT, brackets or not.
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) text = text.mid(1, text.size() - 2);
        // A host still holding a colon is bracketed: "fe80::1" with port 8100 gives
        // "[fe80::1]:8100", while "example" gives "example:8100".
        const std::string written = (text.contains(QLatin1Char(':')) ? "[" + text.toStdString() + "]" : text.toStdString()) +
                                    ":" + std::to_string(port->value());
        const ServerAddressParse parsed = parseServerAddress(written);
        if (!parsed.address) {
            problem->setText(QString::fromStdString(parsed.problem));
            return;
        }
        chosen = parsed.address;
        dialog.accept();
    });
    // Only an accepted dialog with a parsed address reaches the settings.
    if (dialog.exec() != QDialog::Accepted || !chosen) return std::nullopt;
    settings.setLiveServer(*chosen);
    return chosen;
}

}  // namespace skarna::window
