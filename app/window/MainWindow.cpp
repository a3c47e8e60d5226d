#include "app/window/MainWindow.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <qcustomplot.h>

#include "app/ArchiveSession.h"
#include "app/DecoderSession.h"
#include "app/window/ArchivePeriodDialog.h"
#include "app/ExportCommands.h"
#include "app/OpenCommands.h"
#include "app/Startup.h"
#include "app/window/AboutBox.h"
#include "app/window/PathText.h"
#include "app/window/ChartRenderer.h"
#include "app/window/FormLayout.h"
#include "app/window/QtPlatform.h"
#include "app/window/TabControl.h"
#include "app/window/WindowFonts.h"
#include "viewer/ChannelChart.h"
#include "viewer/RecordBrowser.h"

namespace skarna::window {
namespace {

const QColor FORM_GREY = colourFromBgr(COLOUR_LIGHT_GREY);

void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role = QPalette::WindowText) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A control of the form: named after its field and placed by its twips.
template <typename Control, typename... Arguments>
Control* placeControl(const char* name, const TwipsRect& place, double dpi, Arguments&&... arguments) {
    auto* control = new Control(std::forward<Arguments>(arguments)...);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(pixelRect(place, dpi));
    return control;
}

QLabel* makeLabel(QWidget* parent, const char* name, const TwipsRect& place, double dpi) {
    return placeControl<QLabel>(name, place, dpi, parent);
}

// A borderless, read-only text box of the status line.
QLineEdit* makeStatusBox(QWidget* parent, const char* name, const TwipsRect& place, double dpi) {
    auto* box = placeControl<QLineEdit>(name, place, dpi, parent);
    box->setFrame(false);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    setTextColour(box, FORM_GREY, QPalette::Base);
    return box;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption, const TwipsRect& place, double dpi) {
    return placeControl<QCheckBox>(name, place, dpi, caption, parent);
}

QCustomPlot* makeChart(QWidget* parent, const char* name, const TwipsRect& place, double dpi) {
    auto* chart = placeControl<QCustomPlot>(name, place, dpi, parent);
    chart->setFont(defaultControlFont());
    return chart;
}

// Sets a control's text when the view's text differs from what it shows.
template <typename Control>
void showText(Control* control, std::string& shown, const std::string& wanted, bool force) {
    if (!force && shown == wanted) return;
    shown = wanted;
    control->setText(QString::fromLatin1(wanted));
}

}  // namespace

MainWindow::MainWindow(DecoderSession& session, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      session_(session),
      archive_(std::make_unique<ArchiveSession>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Skarna-1 Telemetry Decoder (Zelkan)"));
    setFont(defaultControlFont());
    setAcceptDrops(true);
    const double dpi = logicalDpiY();

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Form1.client"));
    client_->setAutoFillBackground(true);
    setTextColour(client_, FORM_GREY, QPalette::Window);
    client_->setFixedSize(twipsToPixels(CLIENT_AREA.width, dpi), twipsToPixels(CLIENT_AREA.height, dpi));
    setCentralWidget(client_);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FORM_GREY);
    setPalette(palette);

    buildMenus();
    buildBeaconFrame(dpi);
    buildTabs(dpi);
    buildChartAndStatus(dpi);

    // Picture2: the hidden canvas of the screenshot, as large as the client area.
    Picture2_ = new QLabel(client_);
    Picture2_->setObjectName(QStringLiteral("Picture2"));
    Picture2_->hide();
    placePicture2();

    info_ = new AboutBox(this);

    // What the last batch gave, beside the form's own status line.
    LoadSummary_ = new QLabel(this);
    LoadSummary_->setObjectName(QStringLiteral("LoadSummary"));
    statusBar()->addWidget(LoadSummary_, 1);
    statusBar()->setSizeGripEnabled(false);

    platform_ = std::make_unique<QtPlatform>(this, client_, canvas_, [this] { showView(); });
    platform_->install(session_.platform);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    showView();
}

MainWindow::~MainWindow() {
    // The session outlives the window: leave it without the window's platform.
    session_.platform = Platform();
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    MnuOpenKissFile_ = file->addAction(QStringLiteral("Open Kiss File"), this, &MainWindow::openKissCommand);
    MnuOpenKissFile_->setObjectName(QStringLiteral("MnuOpenKissFile"));
    MnuOpenCSV_ = file->addAction(QStringLiteral("Open SatNOGS CSV"), this, &MainWindow::openCsvCommand);
    MnuOpenCSV_->setObjectName(QStringLiteral("MnuOpenCSV"));
    MnuOpenArchive_ = file->addAction(QStringLiteral("Open Archive\u2026"), this, &MainWindow::openArchiveCommand);
    MnuOpenArchive_->setObjectName(QStringLiteral("MnuOpenArchive"));
    // "Exit" has no action: the window is closed like any other.
    MenuFileExit_ = file->addAction(QStringLiteral("Exit"));
    MenuFileExit_->setObjectName(QStringLiteral("MenuFileExit"));

    QMenu* tlm = menuBar()->addMenu(QStringLiteral("TLM File"));
    tlm->setObjectName(QStringLiteral("MnuSettings"));
    WriteCSVFile_ = tlm->addAction(QStringLiteral("Write CSV File"), this, &MainWindow::writeCsvCommand);
    WriteCSVFile_->setObjectName(QStringLiteral("WriteCSVFile"));
    WriteTLMFile_ = tlm->addAction(QStringLiteral("Write TLM File"), this, &MainWindow::writeTlmCommand);
    WriteTLMFile_->setObjectName(QStringLiteral("WriteTLMFile"));

    // The periods of the archive opened last; enabled once one is open.
    MnuArchive_ = menuBar()->addMenu(QStringLiteral("Archive"));
    MnuArchive_->setObjectName(QStringLiteral("MnuArchive"));
    const std::pair<const char*, ArchivePeriodChoice> periods[] = {
        {"Whole Mission", ArchivePeriodChoice::WholeMission},
        {"Last Pass", ArchivePeriodChoice::LastPass},
        {"Last Day", ArchivePeriodChoice::LastDay},
        {"Last 30 Days", ArchivePeriodChoice::Last30Days},
    };
    for (const auto& [name, choice] : periods) {
        const int code = static_cast<int>(choice);
        MnuArchive_->addAction(QString::fromLatin1(name), this, [this, code] { archivePeriodCommand(code); });
    }
    MnuArchive_->addAction(QStringLiteral("From \u2026 To \u2026"), this, &MainWindow::archiveFromToCommand);
    MnuArchive_->setEnabled(false);

    MnuInfo_ = menuBar()->addAction(QStringLiteral("Info"), this, &MainWindow::infoCommand);
    MnuInfo_->setObjectName(QStringLiteral("MnuInfo"));
}

void MainWindow::buildBeaconFrame(double dpi) {
    Frame2_ = new QGroupBox(client_);
    Frame2_->setObjectName(QStringLiteral("Frame2"));
    Frame2_->setGeometry(pixelRect(place::Frame2, dpi));

    Label8_ = makeLabel(Frame2_, "Label8", place::Label8, dpi);
    Label8_->setFont(windowFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    Label8_->setWordWrap(true);
    Label8_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(Label8_, colourFromBgr(0x00FF0000));
}

void MainWindow::buildTabs(double dpi) {
    const QStringList captions{QStringLiteral("EPS"), QStringLiteral("OBC"), QStringLiteral("GNSS"), QStringLiteral("Debug")};
    SSTab1_ = new TabControl(captions, twipsToPixels(place::TAB_STRIP_HEIGHT, dpi), client_);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    SSTab1_->setGeometry(pixelRect(place::SSTab1, dpi));
    QWidget* eps = SSTab1_->page(0);
    QWidget* obc = SSTab1_->page(1);
    QWidget* gnss = SSTab1_->page(2);
    QWidget* debug = SSTab1_->page(3);

    rows_ = std::make_unique<ChannelRowWidgets>(ChannelRowWidgets::Containers{Frame2_, eps, obc, gnss}, dpi,
                                                [this](int channel) { optionClicked(channel); });

    // Three spare unit labels of the EPS tab; they stay empty.
    const char* spareNames[3]{"Label2(1000)", "Label2(1010)", "Label2(1020)"};
    for (int k = 0; k < 3; ++k) makeLabel(eps, spareNames[k], place::EpsSpareUnit[k], dpi);

    Label12_ = makeLabel(gnss, "Label12", place::Label12, dpi);
    setTextColour(Label12_, colourFromBgr(0x00C0C0C0));
    const QFont consolas = windowFont(QStringLiteral("Consolas"), 8.25);
    Label6_ = makeLabel(gnss, "Label6", place::Label6, dpi);
    Label7_ = makeLabel(gnss, "Label7", place::Label7, dpi);
    Label9_ = makeLabel(gnss, "Label9", place::Label9, dpi);
    for (QLabel* label : {Label6_, Label7_, Label9_}) label->setFont(consolas);
    MSChart2_ = makeChart(gnss, "MSChart2", place::MSChart2, dpi);
    chart2_ = std::make_unique<ChartRenderer>(MSChart2_, QStringLiteral("graphical value"));

    Text5_ = new QPlainTextEdit(debug);
    Text5_->setObjectName(QStringLiteral("Text5"));
    Text5_->setGeometry(pixelRect(place::Text5, dpi));
    Text5_->setReadOnly(true);
    Text5_->setFont(consolas);
    Text5_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text5_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text5_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text5_->setUndoRedoEnabled(false);
    Check3_ = makeCheckBox(debug, "Check3", QStringLiteral("GNSS"), place::Check3, dpi);
    Check4_ = makeCheckBox(debug, "Check4", QStringLiteral("EPS"), place::Check4, dpi);
    Check5_ = makeCheckBox(debug, "Check5", QStringLiteral("OBC"), place::Check5, dpi);
    // The decoders read these switches as they decode each frame.
    connect(Check3_, &QCheckBox::toggled, this, [this](bool on) { session_.core.debugEcho.Check3 = on; });
    connect(Check4_, &QCheckBox::toggled, this, [this](bool on) { session_.core.debugEcho.Check4 = on; });
    connect(Check5_, &QCheckBox::toggled, this, [this](bool on) { session_.core.debugEcho.Check5 = on; });
}

void MainWindow::buildChartAndStatus(double dpi) {
    Label5_ = makeLabel(client_, "Label5", place::Label5, dpi);
    Label5_->setFont(windowFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    Label3_ = makeLabel(client_, "Label3", place::Label3, dpi);
    Label3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Frame1_ = new QGroupBox(client_);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setGeometry(pixelRect(place::Frame1, dpi));
    Frame1_->setFont(windowFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    MSChart1_ = makeChart(Frame1_, "MSChart1", place::MSChart1, dpi);
    chart1_ = std::make_unique<ChartRenderer>(MSChart1_, QStringLiteral("graphical value"));
    Check1_ = makeCheckBox(Frame1_, "Check1", QStringLiteral("B"), place::Check1, dpi);
    Check1_->setFont(defaultControlFont());
    connect(Check1_, &QCheckBox::clicked, this, &MainWindow::check1Clicked);

    Command1_ = new QPushButton(QStringLiteral("S"), client_);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setGeometry(pixelRect(place::Command1, dpi));
    connect(Command1_, &QPushButton::clicked, this, &MainWindow::screenshotCommand);

    Text4_ = makeStatusBox(client_, "Text4", place::Text4, dpi);
    setTextColour(Text4_, colourFromBgr(0x00808080), QPalette::Text);
    Text2_ = makeStatusBox(client_, "Text2", place::Text2, dpi);
    Text2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(Text2_, QApplication::palette("QMenu").color(QPalette::WindowText), QPalette::Text);

    HScroll1_ = new QScrollBar(Qt::Horizontal, client_);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setGeometry(pixelRect(place::HScroll1, dpi));
    HScroll1_->setFocusPolicy(Qt::NoFocus);
    connect(HScroll1_, &QScrollBar::actionTriggered, this, &MainWindow::scrollActionTriggered);
    connect(HScroll1_, &QScrollBar::sliderReleased, this, &MainWindow::scrollThumbReleased);
}

void MainWindow::placePicture2() {
    Picture2_->setGeometry(QRect(QPoint(0, 0), client_->size()));
    if (canvas_.size() != client_->size()) {
        canvas_ = QImage(client_->size(), QImage::Format_RGB32);
        canvas_.fill(FORM_GREY);
    }
}

void MainWindow::load(const QString& programDirectory) {
    startUp(session_, logicPath(programDirectory));
    showView();
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!picturePlaced_) {
        picturePlaced_ = true;
        if (const QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            move(available.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
        }
    }
    QMainWindow::showEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placePicture2();
}

void MainWindow::showView() {
    const MainWindowView& view = session_.view;
    const bool force = !shown_.initialised;
    shown_.initialised = true;

    rows_->show(view.panel);

    if (force || shown_.Frame1 != view.Frame1) {
        shown_.Frame1 = view.Frame1;
        Frame1_->setTitle(QString::fromLatin1(view.Frame1));
    }
    showText(Label3_, shown_.Label3, view.Label3, force);
    showText(Label5_, shown_.Label5, view.Label5, force);
    showText(Label6_, shown_.Label6, view.Label6, force);
    showText(Label7_, shown_.Label7, view.Label7, force);
    showText(Label8_, shown_.Label8, view.Label8, force);
    showText(Label9_, shown_.Label9, view.Label9, force);
    showText(Label12_, shown_.Label12, view.Label12, force);
    showText(Text2_, shown_.Text2, view.Text2, force);
    if (force || shown_.Text4 != view.Text4 || shown_.progress != loadProgress_) {
        shown_.Text4 = view.Text4;
        shown_.progress = loadProgress_;
        Text4_->setText(QString::fromLatin1(view.Text4) + loadProgress_);
        Text4_->setCursorPosition(0);
    }
    showDebugText();

    const ScrollBarState& scroll = view.HScroll1;
    if (force || shown_.scrollMinimum != scroll.minimum || shown_.scrollMaximum != scroll.maximum ||
        shown_.scrollPosition != scroll.position || HScroll1_->value() != std::clamp(scroll.position, HScroll1_->minimum(), HScroll1_->maximum())) {
        shown_.scrollMinimum = scroll.minimum;
        shown_.scrollMaximum = scroll.maximum;
        shown_.scrollPosition = scroll.position;
        const QSignalBlocker blocker(HScroll1_);
        // A maximum below the minimum (an empty group) leaves the minimum as the only position.
        HScroll1_->setRange(scroll.minimum, std::max(scroll.minimum, scroll.maximum));
        HScroll1_->setValue(scroll.position);
    }

    if (Check1_->isChecked() != view.Check1) Check1_->setChecked(view.Check1);
    if (Check1_->isHidden() == view.Check1Visible) Check1_->setVisible(view.Check1Visible);
    if (Command1_->isHidden() == view.Command1Visible) Command1_->setVisible(view.Command1Visible);
    const DebugEcho& echo = session_.core.debugEcho;
    for (auto [box, on] : {std::pair{Check3_, echo.Check3}, std::pair{Check4_, echo.Check4}, std::pair{Check5_, echo.Check5}}) {
        if (box->isChecked() == on) continue;
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }

    chart1_->show(view.MSChart1, session_.display.decimalSeparator);
    chart2_->show(view.MSChart2, session_.display.decimalSeparator);
    if (force || shown_.loadSummary != view.loadSummary) {
        shown_.loadSummary = view.loadSummary;
        LoadSummary_->setText(QString::fromLatin1(view.loadSummary));
    }
}

void MainWindow::showDebugText() {
    // The debug text only grows: append what is new, keep every line shown so far.
    const std::string& text = session_.core.debugEcho.text;
    if (text.size() == shown_.debugLength) return;
    QString tail;
    if (text.size() < shown_.debugLength) {
        Text5_->clear();
        shown_.debugLength = 0;
    }
    tail = QString::fromLatin1(text.data() + shown_.debugLength, static_cast<qsizetype>(text.size() - shown_.debugLength));
    tail.remove(QLatin1Char('\r'));
    shown_.debugLength = text.size();
    QTextCursor cursor(Text5_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(tail);
}

void MainWindow::optionClicked(int channel) {
    session_.view.panel.rows[static_cast<std::size_t>(channel)].chosen = true;
    selectChannel(session_.viewer(), channel);
    showArchiveView();
}

void MainWindow::scrollActionTriggered(int action) {
    // Dragging the thumb runs nothing until it is let go.
    if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction) return;
    runScroll(HScroll1_->sliderPosition());
}

void MainWindow::scrollThumbReleased() { runScroll(HScroll1_->sliderPosition()); }

void MainWindow::runScroll(int position) {
    session_.view.HScroll1.position = position;
    onScroll(session_.viewer());
    showArchiveView();
}

void MainWindow::check1Clicked(bool checked) {
    session_.view.Check1 = checked;
    drawChannel(session_.viewer(), session_.view.selectedChannel);
    showArchiveView();
}

void MainWindow::noteProgress(const BatchProgress& progress) {
    loadProgress_ = progress.fileCount > 1 && progress.fileNumber <= progress.fileCount
                        ? QStringLiteral("   (file %1 of %2)").arg(progress.fileNumber).arg(progress.fileCount)
                        : QString();
}

void MainWindow::openKissCommand() {
    if (session_.loading) return;  // one batch at a time
    openKissFiles(session_, [this](const BatchProgress& progress) { noteProgress(progress); });
    loadProgress_.clear();
    showView();
}

void MainWindow::openCsvCommand() {
    if (session_.loading) return;
    openCsvFiles(session_, [this](const BatchProgress& progress) { noteProgress(progress); });
    loadProgress_.clear();
    showView();
}

bool MainWindow::loadCaptureFiles(const QStringList& paths) {
    if (session_.loading || paths.isEmpty()) return false;
    // One batch: each file read by the reader of its kind (".csv" a SatNOGS export).
    skarna::loadCaptureFiles(session_, batchFilesOf(logicPaths(paths)),
                             [this](const BatchProgress& progress) { noteProgress(progress); });
    loadProgress_.clear();
    showView();
    return true;
}

// The exports and the screenshot read the store as a finished load left it.
void MainWindow::writeCsvCommand() {
    skarna::writeCsvCommand(session_);
    showView();
}

void MainWindow::writeTlmCommand() {
    skarna::writeTlmCommand(session_);
    showView();
}

void MainWindow::screenshotCommand() {
    skarna::screenshotCommand(session_);
    showView();
}

void MainWindow::infoCommand() { info_->showCentred(); }

void MainWindow::showArchiveView() {
    archive_->viewChanged(session_, MSChart1_->axisRect()->width());
    showView();
}

void MainWindow::openArchiveCommand() {
    if (session_.loading) return;
    FileOpenRequest request;
    request.filters = {{"Mission Archives", "*.db"}, {"All Files", "*"}};
    const auto chosen = session_.platform.fileDialog->chooseFiles(request);
    if (chosen && !chosen->empty()) openArchive(QString::fromStdString(chosen->front()));
}

bool MainWindow::openArchive(const QString& path) {
    if (session_.loading) return false;
    const std::string refusal = archive_->open(session_, logicPaths({path}).front(), MSChart1_->axisRect()->width());
    if (!refusal.empty()) {
        session_.view.Text4 = refusal;
        session_.platform.messages->showInformation(refusal, "Open Archive");
    } else {
        MnuArchive_->setEnabled(true);
    }
    showView();
    return refusal.empty();
}

void MainWindow::archivePeriodCommand(int choice) {
    archive_->choosePeriod(session_, static_cast<ArchivePeriodChoice>(choice), MSChart1_->axisRect()->width());
    showView();
}

void MainWindow::archiveFromToCommand() {
    ArchivePeriodDialog dialog(archive_->boundedPeriod(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    archive_->choosePeriod(session_, dialog.period(), MSChart1_->axisRect()->width());
    showView();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    for (const QUrl& url : event->mimeData()->urls())
        if (!url.isLocalFile()) return;
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // Loaded after the drop has finished, so that the dragging program is not kept waiting.
    QMetaObject::invokeMethod(this, [this, paths] { loadCaptureFiles(paths); }, Qt::QueuedConnection);
}

}  // namespace skarna::window
