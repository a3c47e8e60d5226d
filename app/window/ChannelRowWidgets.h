#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ChannelGroup.h"
#include "viewer/MainWindowView.h"

namespace skarna::window {

// The 129 channel rows: option button Option1(i), read-only value box Text1(i)
// and unit label Label2(i), placed in the beacon frame or on their tab. Rows
// outside the client area have no widgets.
class ChannelRowWidgets {
public:
    struct Containers {
        QWidget* Frame2;
        QWidget* epsTab;
        QWidget* obcTab;
        QWidget* gnssTab;
    };

    ChannelRowWidgets(const Containers& containers, double logicalDpi, std::function<void(int)> onOptionClicked);

    QRadioButton* Option1(int i) const { return rows_[static_cast<std::size_t>(i)].option; }
    QLineEdit* Text1(int i) const { return rows_[static_cast<std::size_t>(i)].value; }
    QLabel* Label2(int i) const { return rows_[static_cast<std::size_t>(i)].unit; }

    // Brings the widgets up to the panel, touching only what changed since the last call.
    void show(const ChannelPanel& panel);

private:
    struct Row {
        QRadioButton* option = nullptr;
        QLineEdit* value = nullptr;
        QLabel* unit = nullptr;
        // What the widgets show now.
        std::string caption;
        std::string valueText;
        std::string unitText;
        std::uint32_t backColour = 0;
        bool chosen = false;
        bool carried = true;
        std::string valueWithoutText;
        bool shown = false;
    };
    std::array<Row, CHANNEL_COUNT> rows_;
};

}  // namespace skarna::window
