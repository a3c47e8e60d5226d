/*
 * Checks the main window as it stands right after the fixture opens it. It covers the panel
 * controls' places and sizes, converted from twips to pixels at the window's DPI, and the caption,
 * colours, menus, mnemonic letters and tab names. It also covers the start texts, the fonts, the
 * room given to each unit label, and the non-modal Info box. Every test relies on SetUp having run
 * the base fixture and then openWindow. Controls are reached through the window's accessors or by
 * object name with findChild; only the Info test changes state, by triggering the menu command and
 * pressing Escape.
 */
#include <QMenuBar>
#include <QTabBar>
#include <qcustomplot.h>

#include <QTest>

#include "WindowFixture.h"
#include "app/Version.h"
#include "app/window/AboutBox.h"
#include "app/window/TabControl.h"
#include "app/window/WindowFonts.h"

namespace skarna::test {
namespace {

// Converts twips to pixels: 15 twips make one pixel at 96 DPI, scaled by the real DPI and rounded
// to the nearest pixel. For example, 10905 twips is 727 px at 96 DPI, and 1090.5 at 144 DPI, which
// lround takes to 1091.
int px(int twips, double dpi) { return static_cast<int>(std::lround(twips / 15.0 * dpi / 96.0)); }

// One expected placement in the panel; a width of -1 means only the position is checked.
struct Place {
    // Object name looked up with findChild, index in brackets included, as in "Text1(15)".
    const char* control;
    int x, y, width, height;  // twips from the panel's top-left corner
};

// Containers: Frame2 at (120, 0), SSTab1 at (120, 2400), Frame1 at (120, 7920).
const Place SAMPLE_PLACES[] = {
    {"Frame2", 120, 0, 10695, 2295},
    {"Option1(2)", 120 + 120, 240, 1935, 255},
    {"Text1(0)", 120 + 5520, 240, 735, 285},
    {"Label2(1)", 120 + 9960, 240, 375, 255},
    {"Text1(15)", 120 + 2160, 1500, 735, 285},
    {"Label8", 120 + 3480, 1560, 6855, 615},
    {"SSTab1", 120, 2400, 10695, 5175},
    {"Option1(16)", 120 + 120, 2400 + 480, 1935, 255},
    {"Text1(70)", 120 + 2160, 2400 + 4800, 735, 285},
    {"Text1(54)", 120 + 9120, 2400 + 480 + 240 * 12, 735, 285},
    {"Text1(84)", 120 + 2160, 2400 + 1920, 1095, 285},
    {"Label2(88)", 120 + 2160 + 840, 2400 + 3000, 495, 255},
    {"Option1(115)", 120 + 7080, 2400 + 4680, 1935, 255},
    {"Text1(96)", 120 + 5640, 2400 + 3960, 735, 285},
    {"Text1(121)", 120 + 9120, 2400 + 840, 855, 285},
    {"Label12", 120 + 9120, 2400 + 480, 855, 255},
    {"Label9", 120 + 120, 2400 + 2520, 9975, 255},
    {"MSChart2", 120 + 120, 2400 + 2760, 10455, 2295},
    {"Text5", 120 + 120, 2400 + 480, 10455, 4215},
    {"Check4", 120 + 1560, 2400 + 4800, -1, -1},
    {"Label5", 120, 7680, 6615, 255},
    {"Label3", 8280, 7680, 2295, 255},
};

// Opens the window once per test, after the base fixture has set up its state.
class FormLayoutTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        openWindow();
    }
};

// Each sample control must sit within one pixel of its twip position, and its size is checked the
// same way when the table gives one.
TEST_F(FormLayoutTest, PanelControlsSitWhereTheLayoutPutsThemInTwips) {
    // One DPI value converts both axes, so x and y use the vertical logical DPI alike.
    const double dpi = window->logicalDpiY();
    QWidget* panel = window->panel();
    // The panel itself is 10905 by 7935 twips.
    EXPECT_EQ(panel->size(), QSize(px(10905, dpi), px(7935, dpi)));
    for (const Place& place : SAMPLE_PLACES) {
        SCOPED_TRACE(place.control);
        // findChild searches recursively, so controls inside Frame2, SSTab1 or Frame1 are found by
        // name alone.
        auto* control = panel->findChild<QWidget*>(QLatin1String(place.control));
        ASSERT_NE(control, nullptr);
        // Maps to the panel's corner because nested controls report positions relative to their
        // container. This is why the table adds the container offsets, for example Option1(16) at
        // 120 + 120 and 2400 + 480.
        const QPoint topLeft = control->mapTo(panel, QPoint(0, 0));
        EXPECT_NEAR(topLeft.x(), px(place.x, dpi), 1);
        EXPECT_NEAR(topLeft.y(), px(place.y, dpi), 1);
        // Check4 carries -1 and so is checked for position only.
        if (place.width > 0) {
            EXPECT_NEAR(control->width(), px(place.width, dpi), 1);
            EXPECT_NEAR(control->height(), px(place.height, dpi), 1);
        }
    }
}

// A menu caption as shown, without the "&" of its mnemonic.
QString caption(const QAction* action) { return QString(action->text()).remove('&'); }

// The caption, resizability, background, menu structure with unique mnemonics, tab names and check
// box texts.
TEST_F(FormLayoutTest, WindowIsResizableWithItsCaptionColourMenusAndTabs) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Skarna-1 Telemetry Decoder (Zelkan)"));
    // A minimum height below the maximum means the window can be resized vertically.
    EXPECT_LT(window->minimumSize().height(), window->maximumSize().height());
    EXPECT_EQ(window->clientArea()->palette().color(QPalette::Window), QColor(240, 240, 240));

    QStringList menus;
    for (QAction* action : window->menuBar()->actions()) menus << caption(action);
    EXPECT_EQ(menus, (QStringList{"File", "TLM File", "Archive", "Info"}));
    // Info sits directly on the menu bar, so it has no drop-down menu.
    EXPECT_EQ(window->MnuInfo()->menu(), nullptr);  // a command, not a menu
    QStringList entries;
    // Only the first three top-level entries have drop-down menus; Info is skipped.
    for (int menu : {0, 1, 2}) {
        QString letters;
        for (QAction* action : window->menuBar()->actions()[menu]->menu()->actions()) {
            // Separators and submenu titles are left out of both the caption list and the mnemonic
            // check.
            if (action->isSeparator() || action->menu()) continue;
            entries << caption(action);
            // Each entry is reached by a letter of its own within its menu.
            const qsizetype marker = action->text().indexOf('&');
            // ASSERT ends the test at the first entry without a mnemonic, before at(marker + 1) is
            // read.
            ASSERT_GE(marker, 0) << latin1(action->text()) << " has no underlined letter";
            const QChar letter = action->text().at(marker + 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << latin1(action->text()) << " repeats " << letter.toLatin1();
            letters += letter;
        }
    }
    // Entries of all three menus in menu order; captions ending in U+2026 use the single ellipsis
    // character, not three dots.
    EXPECT_EQ(entries, (QStringList{"Open Kiss File", "Open SatNOGS CSV", QString::fromUtf8("Open Archive\u2026"),
                                    QString::fromUtf8("Connect to KISS Server\u2026"),
                                    QString::fromUtf8("Follow Capture File\u2026"), "Disconnect", "Exit", "Write CSV File",
                                    "Write TLM File", "Whole Mission", "Last Pass", "Last Day", "Last 30 Days",
                                    QString::fromUtf8("From \u2026 To \u2026")}));

    QStringList tabs;
    for (int i = 0; i < window->SSTab1()->tabBar()->count(); ++i) tabs << window->SSTab1()->tabBar()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"EPS", "OBC", "GNSS", "Debug"}));
    // The first tab, EPS, is selected at start.
    EXPECT_EQ(window->SSTab1()->currentIndex(), 0);
    EXPECT_EQ(window->Check3()->text(), "GNSS");
    EXPECT_EQ(window->Check4()->text(), "EPS");
    EXPECT_EQ(window->Check5()->text(), "OBC");
    EXPECT_EQ(window->Check1()->first()->text(), "Bars");
    EXPECT_EQ(window->Check1()->second()->text(), "Line");
    EXPECT_EQ(window->Command1()->text(), "S");
}

// Initial state: catalogue captions and units set, values empty, some rows absent, and Picture2
// hidden.
TEST_F(FormLayoutTest, StartShowsCatalogueCaptionsEmptyValuesAndTheStartTexts) {
    EXPECT_EQ(window->Option1(5)->text(), "TX PA Volt");
    EXPECT_EQ(window->Label2(5)->text(), "V");
    // A sample of channels across the range, from 0 to 123.
    for (int channel : {0, 20, 90, 123}) EXPECT_TRUE(window->Text1(channel)->text().isEmpty());
    // No control shows its own name as a placeholder.
    for (const QLabel* label : window->findChildren<QLabel*>())
        EXPECT_NE(label->text(), label->objectName());
    EXPECT_TRUE(window->Frame1()->title().isEmpty());
    EXPECT_TRUE(window->Check1()->isChecked());
    EXPECT_TRUE(window->Command1()->isVisible());
    EXPECT_TRUE(window->Text1(12)->isReadOnly());
    // Text1(3) takes the same grey base as the client area's background.
    EXPECT_EQ(window->Text1(3)->palette().color(QPalette::Base), QColor(240, 240, 240));
    // Rows outside the client area are kept by the view only.
    for (int channel : {75, 116, 117}) EXPECT_EQ(window->Option1(channel), nullptr);
    // Picture2 is hidden but already covers the client area, and its image matches the client
    // area's size.
    EXPECT_TRUE(window->Picture2()->isHidden());
    EXPECT_EQ(window->Picture2()->geometry(), window->clientArea()->rect());
    EXPECT_EQ(window->Picture2Image().size(), window->clientArea()->size());
}

// Each unit label that has text fits its text and does not overlap any radio button beside it.
TEST_F(FormLayoutTest, EveryUnitIsShownWholeAndClearOfTheNextColumn) {
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        QLabel* unit = window->Label2(channel);
        // Channels without a unit label, or with an empty one, are skipped.
        if (!unit || unit->text().isEmpty()) continue;
        SCOPED_TRACE(channel);
        // Compares the text's advance with the contents rect, which excludes margins and frame, so
        // a clipped unit fails.
        EXPECT_LE(unit->fontMetrics().horizontalAdvance(unit->text()), unit->contentsRect().width())
            << unit->text().toStdString();
        const QRect place = unit->geometry();
        // findChildren is recursive, so every radio button under the label's parent is tested for
        // overlap.
        for (const QWidget* other : unit->parentWidget()->findChildren<QRadioButton*>())
            EXPECT_FALSE(place.intersects(other->geometry())) << other->objectName().toStdString();
    }
}

// Fonts are checked by family, point size and boldness, followed by colours and right alignment.
TEST_F(FormLayoutTest, FontsAndColoursOfTheLayout) {
    struct FontCase {
        const char* control;
        const char* named;
        double points;
        bool bold;
    };
    const FontCase cases[] = {
        {"Text1(12)", "Arial Narrow", 6.75, false}, {"Text1(13)", "Arial Narrow", 6.75, false},
        {"Label8", "MS Sans Serif", 8.25, true},    {"Label6", "Consolas", 8.25, false},
        {"Label9", "Consolas", 8.25, false},        {"Text5", "Consolas", 8.25, false},
        {"Label5", "MS Sans Serif", 8.25, true},    {"Frame1", "MS Sans Serif", 9.75, true},
        {"Text1(14)", "MS Sans Serif", 8.25, false},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.control);
        auto* control = window->clientArea()->findChild<QWidget*>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr);
        // Compares with the family installedFamilyFor gives for the named font, not with the name
        // itself.
        EXPECT_EQ(control->font().family(), window::installedFamilyFor(QLatin1String(c.named)));
        // Exact double comparison works because 6.75, 8.25 and 9.75 are all exactly representable.
        EXPECT_DOUBLE_EQ(control->font().pointSizeF(), c.points);
        EXPECT_EQ(control->font().bold(), c.bold);
    }
    EXPECT_EQ(window->Label8()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(window->Label12()->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    EXPECT_EQ(window->Text4()->palette().color(QPalette::Text), QColor(128, 128, 128));
    // Masked with AlignRight because alignment() also carries vertical flags.
    EXPECT_EQ(window->Text2()->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(window->Label3()->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(window->Label2(89)->alignment() & Qt::AlignRight, Qt::AlignRight);
}

// Info opens a non-modal About box, owned by the window, that closes on Escape.
TEST_F(FormLayoutTest, InfoShowsTheAboutBoxWithoutBlocking) {
    window->MnuInfo()->trigger();
    window::AboutBox* info = window->Info();
    ASSERT_TRUE(info->isVisible());
    // Not modal, so the main window stays usable while the box is open.
    EXPECT_FALSE(info->isModal());
    EXPECT_EQ(info->windowTitle(), "Info");
    EXPECT_EQ(info->palette().color(QPalette::Window), QColor(Qt::white));
    auto* title = info->findChild<QLabel*>("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Skarna-1 Telemetry Decoder");
    // The title uses a larger point size than the window's own font.
    EXPECT_GT(title->font().pointSizeF(), window->font().pointSizeF());
    auto* version = info->findChild<QLabel*>("Version");
    ASSERT_NE(version, nullptr);
    // The version line is compared exactly, spacing included.
    EXPECT_EQ(version->text(), "Version 0.8    (26 November 2020)");
    auto* programVersion = info->findChild<QLabel*>("ProgramVersion");
    ASSERT_NE(programVersion, nullptr);
    // The program version line is "skarna-viewer " followed by skarna::programVersion().
    EXPECT_EQ(programVersion->text(), QString("skarna-viewer ") + skarna::programVersion());
    EXPECT_NE(version->frameShape(), QFrame::NoFrame);
    auto* disclaimer = info->findChild<QLabel*>("Disclaimer");
    ASSERT_NE(disclaimer, nullptr);
    // Matches word stems only, so the disclaimer's exact wording is not fixed by the test.
    EXPECT_TRUE(disclaimer->text().contains("warrant"));
    EXPECT_TRUE(disclaimer->text().contains("liab"));
    EXPECT_EQ(disclaimer->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    auto* picture = info->findChild<QLabel*>("Picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    // The main window still takes clicks while the box is open; Escape closes the box.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(info->parentWidget(), window.get());
    // Escape is sent to the box itself, not to the main window.
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_FALSE(info->isVisible());
}

}  // namespace
}  // namespace skarna::test
