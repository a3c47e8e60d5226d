#pragma once

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "app/window/ChannelRowWidgets.h"
#include "app/window/ChoiceSwitch.h"

class QCheckBox;
class QCustomPlot;
class QMenu;
class QScrollArea;
class QSplitter;
class QStackedWidget;

namespace skarna {
class ArchiveSession;
struct DecoderSession;
struct BatchProgress;
}  // namespace skarna

namespace skarna::window {

class AboutBox;
class LiveControls;
class ChartRenderer;
class TabControl;
class WindowSettings;
struct QtPlatform;

// What the empty window asks the user to do first.
inline constexpr const char* START_HINT =
    "Open a KISS capture (Ctrl+O) or a SatNOGS export (Ctrl+Shift+O), or drop files here";

// Form1, the working window. It shows the session's MainWindowView in the
// controls named after its fields and turns the user's actions into the logic's
// operations; it decodes and formats nothing itself. The panel keeps its places
// in twips inside a scroll area; the chart under it takes the room that is left,
// and the window fits any screen.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Installs the window's platform into the session; a test may replace any
    // member of session.platform afterwards (the dialog, the message boxes ...).
    explicit MainWindow(DecoderSession& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's load: start-up with conf.ini from the program's directory and
    // the user's configuration folder, then the view shown. Runs once, before
    // the window is first shown.
    void load(const QString& programDirectory);
    // Brings every control up to the view, touching only what changed.
    void showView();
    // Capture files from the command line or dropped on the window, loaded as if
    // chosen in the Open dialog of their kind. False when refused (a load runs).
    bool loadCaptureFiles(const QStringList& paths);
    // An archive, as if chosen by File > "Open Archive…". False when refused
    // (the reason shown in a message box and the status line).
    bool openArchive(const QString& path);
    // The chart written to a path, as "Save chart as..." writes it after its
    // dialog: whole or not at all, never over a capture file of the batch; the
    // status line says how it went.
    void saveChartTo(const QString& path);

    // The controls, by their names.
    QWidget* clientArea() const { return client_; }
    QWidget* panel() const { return panel_; }
    QScrollArea* panelScrollArea() const { return panelScroll_; }
    // Between the panel above and the chart frame below; the user moves it.
    QSplitter* panelChartSplitter() const { return splitter_; }
    QRadioButton* Option1(int i) const { return rows_->Option1(i); }
    QLineEdit* Text1(int i) const { return rows_->Text1(i); }
    QLabel* Label2(int i) const { return rows_->Label2(i); }
    QGroupBox* Frame1() const { return Frame1_; }
    QGroupBox* Frame2() const { return Frame2_; }
    TabControl* SSTab1() const { return SSTab1_; }
    QLabel* Label3() const { return Label3_; }
    QLabel* Label5() const { return Label5_; }
    QLabel* Label6() const { return Label6_; }
    QLabel* Label7() const { return Label7_; }
    QLabel* Label8() const { return Label8_; }
    QLabel* Label9() const { return Label9_; }
    QLabel* Label12() const { return Label12_; }
    QLineEdit* Text2() const { return Text2_; }
    // The status line shows its text elided in the middle where it is too long,
    // with paths under the working folder relative; the tool tip holds it whole.
    QLineEdit* Text4() const { return Text4_; }
    QPlainTextEdit* Text5() const { return Text5_; }
    QScrollBar* HScroll1() const { return HScroll1_; }
    // "Bars" | "Line": down on "Bars", a bar chart; on "Line", a line chart.
    ChoiceSwitch* Check1() const { return Check1_; }
    // "Records" | "UTC time": the chart's rows by record number or placed by their time.
    ChoiceSwitch* KeyAxis() const { return keyAxis_; }
    QCheckBox* Check3() const { return Check3_; }
    QCheckBox* Check4() const { return Check4_; }
    QCheckBox* Check5() const { return Check5_; }
    QPushButton* Command1() const { return Command1_; }
    QCustomPlot* MSChart1() const { return MSChart1_; }
    QCustomPlot* MSChart2() const { return MSChart2_; }
    // What the chart area says while it has nothing to chart.
    QLabel* ChartHint() const { return chartHint_; }
    QLabel* Picture2() const { return Picture2_; }
    QLabel* LoadSummary() const { return LoadSummary_; }
    const QImage& Picture2Image() const { return canvas_; }
    ChartRenderer& MSChart1Renderer() const { return *chart1_; }
    AboutBox* Info() const { return info_; }

    QAction* MnuOpenKissFile() const { return MnuOpenKissFile_; }
    QAction* MnuOpenCSV() const { return MnuOpenCSV_; }
    QMenu* MnuRecent() const { return MnuRecent_; }
    QAction* MenuFileExit() const { return MenuFileExit_; }
    QAction* WriteCSVFile() const { return WriteCSVFile_; }
    QAction* WriteTLMFile() const { return WriteTLMFile_; }
    QAction* MnuInfo() const { return MnuInfo_; }
    // File > Connect to KISS Server, Follow Capture File, Disconnect and the live indicator.
    LiveControls* live() const { return live_; }
    QAction* MnuOpenArchive() const { return MnuOpenArchive_; }
    QMenu* MnuArchive() const { return MnuArchive_; }
    ArchiveSession& archive() const { return *archive_; }

    // The chart's context menu: "Save chart as...", "Copy image", "Reset zoom".
    QMenu* chartMenu() const { return chartMenu_; }

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildShortcuts();
    void buildBeaconFrame(double dpi);
    void buildTabs(double dpi);
    void buildChartFrame(double dpi);
    void buildStatusLine(double dpi);
    void fitIntoScreen();
    void placeInsideFrame();
    void placeChartSwitches();
    void keepChartReadable();
    void placePicture2();

    void optionClicked(int channel);
    void runScroll(int position);
    void stepRecord(int records);
    void showRecordNumber(int record);
    void stepChannel(int step);
    void revealRow(int channel);
    void check1Clicked(bool bars);
    void keyAxisClicked(bool records);
    void openKissCommand();
    void openCsvCommand();
    void afterBatch();
    void rememberFiles(const std::vector<std::string>& paths);
    void rebuildRecentMenu();
    void writeCsvCommand();
    void writeTlmCommand();
    void screenshotCommand();
    void infoCommand();
    void saveChartCommand();
    void openArchiveCommand();
    void archivePeriodCommand(int choice);
    void archiveFromToCommand();
    // The archive's part after a change of the view, then the view shown.
    void showArchiveView();
    void drawArchiveView();
    // The plot width a chart drawn from the archive gets now.
    int archiveChartWidth(bool userAction);
    void noteProgress(const BatchProgress& progress);
    void showDebugText();
    void showStatusText();
    void showChartArea();

    DecoderSession& session_;
    std::unique_ptr<WindowSettings> settings_;
    QWidget* client_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QScrollArea* panelScroll_ = nullptr;
    QWidget* panel_ = nullptr;
    QGroupBox* Frame2_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    TabControl* SSTab1_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* Label5_ = nullptr;
    QLabel* Label6_ = nullptr;
    QLabel* Label7_ = nullptr;
    QLabel* Label8_ = nullptr;
    QLabel* Label9_ = nullptr;
    QLabel* Label12_ = nullptr;
    QLineEdit* Text2_ = nullptr;
    QLineEdit* Text4_ = nullptr;
    QPlainTextEdit* Text5_ = nullptr;
    QScrollBar* HScroll1_ = nullptr;
    ChoiceSwitch* Check1_ = nullptr;
    ChoiceSwitch* keyAxis_ = nullptr;
    QWidget* chartSwitches_ = nullptr;
    QCheckBox* Check3_ = nullptr;
    QCheckBox* Check4_ = nullptr;
    QCheckBox* Check5_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QStackedWidget* chartStack_ = nullptr;
    QLabel* chartHint_ = nullptr;
    QCustomPlot* MSChart1_ = nullptr;
    QCustomPlot* MSChart2_ = nullptr;
    QLabel* Picture2_ = nullptr;
    QLabel* LoadSummary_ = nullptr;
    QImage canvas_;
    AboutBox* info_ = nullptr;
    QMenu* chartMenu_ = nullptr;

    QAction* MnuOpenKissFile_ = nullptr;
    QAction* MnuOpenCSV_ = nullptr;
    QMenu* MnuRecent_ = nullptr;
    QAction* MenuFileExit_ = nullptr;
    QAction* WriteCSVFile_ = nullptr;
    QAction* WriteTLMFile_ = nullptr;
    QAction* MnuInfo_ = nullptr;
    QMenu* MnuFile_ = nullptr;
    LiveControls* live_ = nullptr;
    QAction* MnuOpenArchive_ = nullptr;
    QMenu* MnuArchive_ = nullptr;
    std::unique_ptr<ArchiveSession> archive_;
    // The plot width the archive's chart was drawn for, and how often it was
    // drawn again since the user's last action because the width changed.
    int archiveChartWidth_ = 0;
    int archiveRedraws_ = 0;

    std::unique_ptr<ChannelRowWidgets> rows_;
    std::unique_ptr<ChartRenderer> chart1_;
    std::unique_ptr<ChartRenderer> chart2_;
    std::unique_ptr<QtPlatform> platform_;

    // What the text controls show now, so that showView skips what is unchanged.
    struct Shown {
        std::string Frame1, Label3, Label5, Label6, Label7, Label8, Label9, Label12, Text2, Text4, loadSummary,
            loadProblems;
        bool Label8Carried = true;
        QString progress;
        std::size_t debugLength = 0;
        int scrollMinimum = -1, scrollMaximum = -1, scrollPosition = -1;
        bool initialised = false;
    } shown_;
    // "file k of n" while a batch of several files is read.
    QString loadProgress_;
    bool fitted_ = false;
    // Whether the window was looked at once the window manager's frame was known.
    bool frameChecked_ = false;
};

}  // namespace skarna::window
