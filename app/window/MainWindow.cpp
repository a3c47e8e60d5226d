#include "app/window/MainWindow.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <csignal>
#include <qcustomplot.h>
#include <sys/stat.h>

#include "app/ArchiveSession.h"
#include "app/DecoderSession.h"
#include "app/window/ArchivePeriodDialog.h"
#include "app/ExportCommands.h"
#include "app/OpenCommands.h"
#include "app/Startup.h"
#include "app/UriList.h"
#include "app/window/AboutBox.h"
#include "app/window/ChartRenderer.h"
#include "app/window/ExactNameFileDialog.h"
#include "app/window/FormLayout.h"
#include "app/window/LiveConnection.h"
#include "app/window/LiveControls.h"
#include "app/window/PathText.h"
#include "app/window/QtPlatform.h"
#include "app/window/ScreenFit.h"
#include "app/window/TabControl.h"
#include "app/window/WindowFonts.h"
#include "app/window/WindowSettings.h"
#include "core/ChannelGroup.h"
#include "core/FilePath.h"
#include "export/ExportFile.h"
#include "viewer/ChannelChart.h"
#include "viewer/RecordBrowser.h"

namespace skarna::window {
namespace {

const QColor FORM_GREY = colourFromBgr(COLOUR_LIGHT_GREY);

// The files dragged onto the window, as texts that give their names back whole.
// Read from the list's own bytes: Qt's URLs make a byte outside UTF-8 U+FFFD,
// and a Latin-1 name then names no file.
std::optional<QStringList> draggedFiles(const QMimeData* mime) {
    const QString uriList = QStringLiteral("text/uri-list");
    if (!mime || !mime->hasFormat(uriList)) return std::nullopt;
    const QByteArray list = mime->data(uriList);
    const auto files = localFilesOfUriList(std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
    if (!files) return std::nullopt;
    QStringList paths;
    for (const std::string& file : *files) paths << pathText(file);
    return paths;
}
const QColor NOT_CARRIED_GREY(140, 140, 140);
// Page Up and Page Down, and a click into the scroll bar's trough, move this many records.
constexpr int RECORDS_PER_PAGE = 10;
// How often, and how far apart, the window looks for the window manager's frame after its first show.
constexpr int FRAME_LOOKS = 10;
constexpr int FRAME_LOOK_MS = 200;

void setTextColour(QWidget* widget, const QColor& colour, QPalette::ColorRole role = QPalette::WindowText) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void fillGrey(QWidget* widget) {
    widget->setAutoFillBackground(true);
    setTextColour(widget, FORM_GREY, QPalette::Window);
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

// A borderless, read-only text box of the status line, sized by its twips.
QLineEdit* makeStatusBox(QWidget* parent, const char* name, const TwipsRect& place, double dpi) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedHeight(twipsToPixels(place.height, dpi));
    box->setFrame(false);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    setTextColour(box, FORM_GREY, QPalette::Base);
    return box;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption, const TwipsRect& place, double dpi) {
    return placeControl<QCheckBox>(name, place, dpi, caption, parent);
}

QCustomPlot* makeChart(QWidget* parent, const char* name) {
    auto* chart = new QCustomPlot(parent);
    chart->setObjectName(QLatin1String(name));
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

const char* groupName(ChannelGroup group) {
    switch (group) {
    case ChannelGroup::Beacon: return "beacon";
    case ChannelGroup::Eps: return "EPS";
    case ChannelGroup::Obc: return "OBC";
    }
    return "";
}

}  // namespace

MainWindow::MainWindow(DecoderSession& session, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      settings_(std::make_unique<WindowSettings>()),
      archive_(std::make_unique<ArchiveSession>()) {
    // An export to a FIFO that nobody reads would stop the window until
    // somebody did; one whose reader goes away fails with its reason instead
    // of ending the program.
    session_.fifoWithoutReader = FifoWithoutReader::Refuse;
    std::signal(SIGPIPE, SIG_IGN);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Skarna-1 Telemetry Decoder (Zelkan)"));
    setFont(defaultControlFont());
    setAcceptDrops(true);
    const double dpi = logicalDpiY();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FORM_GREY);
    setPalette(palette);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Form1.client"));
    fillGrey(client_);
    setCentralWidget(client_);

    // The panel keeps the places of its controls; where the window is smaller
    // than the panel, the panel scrolls.
    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("Panel"));
    fillGrey(panel_);
    panel_->setFixedSize(twipsToPixels(PANEL.width, dpi), twipsToPixels(PANEL.height, dpi));
    panelScroll_ = new QScrollArea;
    panelScroll_->setObjectName(QStringLiteral("PanelScroll"));
    panelScroll_->setFrameShape(QFrame::NoFrame);
    panelScroll_->setWidget(panel_);
    panelScroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fillGrey(panelScroll_->viewport());

    buildMenus();
    buildBeaconFrame(dpi);
    buildTabs(dpi);
    buildChartFrame(dpi);

    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setObjectName(QStringLiteral("PanelChartSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(panelScroll_);
    splitter_->addWidget(Frame1_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    auto* clientLayout = new QVBoxLayout(client_);
    clientLayout->setContentsMargins(0, 0, twipsToPixels(90, dpi), 0);
    clientLayout->setSpacing(twipsToPixels(45, dpi));
    clientLayout->addWidget(splitter_, 1);
    buildStatusLine(dpi);
    buildShortcuts();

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
    live_ = new LiveControls(session_, *settings_, MnuFile_, MenuFileExit_, statusBar(), [this] { showView(); }, this);
    // A pass followed is found again in File > Recent, which loads it.
    live_->fileFollowed = [this](const std::string& path) { rememberFiles({path}); };

    platform_ = std::make_unique<QtPlatform>(this, client_, canvas_, [this] { showView(); });
    platform_->install(session_.platform);

    const bool byTime = settings_->timeAxis();
    keyAxis_->setChecked(!byTime);
    chart1_->setKeyAxis(byTime ? ChartRenderer::KeyAxis::Time : ChartRenderer::KeyAxis::Records);
    keepChartReadable();
    rebuildRecentMenu();
    showView();
}

MainWindow::~MainWindow() {
    // The session outlives the window: leave it without the window's platform.
    session_.platform = Platform();
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    MnuFile_ = file;
    MnuOpenKissFile_ = file->addAction(QStringLiteral("&Open Kiss File"), this, &MainWindow::openKissCommand);
    MnuOpenKissFile_->setObjectName(QStringLiteral("MnuOpenKissFile"));
    MnuOpenKissFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MnuOpenCSV_ = file->addAction(QStringLiteral("Open &SatNOGS CSV"), this, &MainWindow::openCsvCommand);
    MnuOpenCSV_->setObjectName(QStringLiteral("MnuOpenCSV"));
    MnuOpenCSV_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    MnuOpenArchive_ = file->addAction(QStringLiteral("Open &Archive\u2026"), this, &MainWindow::openArchiveCommand);
    MnuOpenArchive_->setObjectName(QStringLiteral("MnuOpenArchive"));
    MnuRecent_ = file->addMenu(QStringLiteral("&Recent"));
    MnuRecent_->setObjectName(QStringLiteral("MnuRecent"));
    file->addSeparator();
    MenuFileExit_ = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    MenuFileExit_->setObjectName(QStringLiteral("MenuFileExit"));
    MenuFileExit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* tlm = menuBar()->addMenu(QStringLiteral("&TLM File"));
    tlm->setObjectName(QStringLiteral("MnuSettings"));
    WriteCSVFile_ = tlm->addAction(QStringLiteral("Write &CSV File"), this, &MainWindow::writeCsvCommand);
    WriteCSVFile_->setObjectName(QStringLiteral("WriteCSVFile"));
    WriteCSVFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    WriteTLMFile_ = tlm->addAction(QStringLiteral("Write &TLM File"), this, &MainWindow::writeTlmCommand);
    WriteTLMFile_->setObjectName(QStringLiteral("WriteTLMFile"));
    WriteTLMFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));

    // The periods of the archive opened last; enabled once one is open.
    MnuArchive_ = menuBar()->addMenu(QStringLiteral("&Archive"));
    MnuArchive_->setObjectName(QStringLiteral("MnuArchive"));
    const std::pair<const char*, ArchivePeriodChoice> periods[] = {
        {"&Whole Mission", ArchivePeriodChoice::WholeMission},
        {"Last &Pass", ArchivePeriodChoice::LastPass},
        {"Last &Day", ArchivePeriodChoice::LastDay},
        {"Last &30 Days", ArchivePeriodChoice::Last30Days},
    };
    for (const auto& [name, choice] : periods) {
        const int code = static_cast<int>(choice);
        MnuArchive_->addAction(QString::fromLatin1(name), this, [this, code] { archivePeriodCommand(code); });
    }
    MnuArchive_->addAction(QStringLiteral("&From \u2026 To \u2026"), this, &MainWindow::archiveFromToCommand);
    MnuArchive_->setEnabled(false);

    MnuInfo_ = menuBar()->addAction(QStringLiteral("&Info"), this, &MainWindow::infoCommand);
    MnuInfo_->setObjectName(QStringLiteral("MnuInfo"));
}

void MainWindow::buildShortcuts() {
    const auto bind = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::Key_Left), [this] { stepRecord(-1); });
    bind(QKeySequence(Qt::Key_Right), [this] { stepRecord(1); });
    bind(QKeySequence(Qt::Key_PageUp), [this] { stepRecord(-RECORDS_PER_PAGE); });
    bind(QKeySequence(Qt::Key_PageDown), [this] { stepRecord(RECORDS_PER_PAGE); });
    bind(QKeySequence(Qt::Key_Home), [this] { showRecordNumber(1); });
    bind(QKeySequence(Qt::Key_End), [this] { showRecordNumber(session_.view.HScroll1.maximum); });
    bind(QKeySequence(Qt::Key_Up), [this] { stepChannel(-1); });
    bind(QKeySequence(Qt::Key_Down), [this] { stepChannel(1); });
}

void MainWindow::buildBeaconFrame(double dpi) {
    Frame2_ = new QGroupBox(panel_);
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
    SSTab1_ = new TabControl(captions, twipsToPixels(place::TAB_STRIP_HEIGHT, dpi), panel_);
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
    MSChart2_ = makeChart(gnss, "MSChart2");
    MSChart2_->setGeometry(pixelRect(place::MSChart2, dpi));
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

    Label5_ = makeLabel(panel_, "Label5", place::Label5, dpi);
    Label5_->setFont(windowFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    Label3_ = makeLabel(panel_, "Label3", place::Label3, dpi);
    Label3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MainWindow::buildChartFrame(double dpi) {
    Frame1_ = new QGroupBox;
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setFont(windowFont(QStringLiteral("MS Sans Serif"), 9.75, true));

    // Over the chart, at its right: how the rows are placed and how they are drawn.
    keyAxis_ = new ChoiceSwitch(QStringLiteral("Records"), QStringLiteral("UTC time"));
    keyAxis_->setObjectName(QStringLiteral("KeyAxis"));
    keyAxis_->setFont(defaultControlFont());
    keyAxis_->setToolTip(QStringLiteral("Rows by record number, or placed by their time (gaps between passes stay open)"));
    connect(keyAxis_, &ChoiceSwitch::clicked, this, &MainWindow::keyAxisClicked);
    Check1_ = new ChoiceSwitch(QStringLiteral("Bars"), QStringLiteral("Line"));
    Check1_->setObjectName(QStringLiteral("Check1"));
    Check1_->setFont(defaultControlFont());
    connect(Check1_, &ChoiceSwitch::clicked, this, &MainWindow::check1Clicked);
    QSizePolicy keepPlace = Check1_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Check1_->setSizePolicy(keepPlace);
    // The switches stand in the frame's title line, at its right, where they take no room from the chart.
    chartSwitches_ = new QWidget(Frame1_);
    chartSwitches_->setObjectName(QStringLiteral("ChartSwitches"));
    auto* switches = new QHBoxLayout(chartSwitches_);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->addWidget(keyAxis_);
    switches->addSpacing(twipsToPixels(180, dpi));
    switches->addWidget(Check1_);
    Frame1_->installEventFilter(this);

    chartStack_ = new QStackedWidget;
    chartHint_ = new QLabel(QString::fromLatin1(START_HINT));
    chartHint_->setObjectName(QStringLiteral("ChartHint"));
    chartHint_->setAlignment(Qt::AlignCenter);
    chartHint_->setWordWrap(true);
    chartHint_->setFont(windowFont(QStringLiteral("MS Sans Serif"), 9.75));
    setTextColour(chartHint_, QColor(90, 90, 90));
    MSChart1_ = makeChart(nullptr, "MSChart1");
    chart1_ = std::make_unique<ChartRenderer>(MSChart1_, QStringLiteral("graphical value"));
    // A chart drawn from the archive has one column per pixel of the plot: when
    // the plot's width changes (the window resized, the split moved, wider axis
    // labels), it is drawn again for the new width, a few times at most.
    connect(MSChart1_, &QCustomPlot::afterLayout, this, [this] {
        if (!archive_->showing(session_) || MSChart1_->axisRect()->width() == archiveChartWidth_ || archiveRedraws_ >= 2)
            return;
        ++archiveRedraws_;
        QTimer::singleShot(0, this, [this] { drawArchiveView(); });
    });
    connect(chart1_.get(), &ChartRenderer::recordClicked, this, &MainWindow::showRecordNumber);
    chartStack_->addWidget(chartHint_);
    chartStack_->addWidget(MSChart1_);

    chartMenu_ = new QMenu(this);
    chartMenu_->setObjectName(QStringLiteral("ChartMenu"));
    chartMenu_->addAction(QStringLiteral("&Save chart as..."), this, &MainWindow::saveChartCommand)
        ->setObjectName(QStringLiteral("SaveChart"));
    chartMenu_->addAction(QStringLiteral("&Copy image"), this, [this] { QApplication::clipboard()->setPixmap(chart1_->image()); })
        ->setObjectName(QStringLiteral("CopyChart"));
    chartMenu_->addAction(QStringLiteral("&Reset zoom"), this, [this] { chart1_->resetZoom(); })
        ->setObjectName(QStringLiteral("ResetZoom"));
    MSChart1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MSChart1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { chartMenu_->popup(MSChart1_->mapToGlobal(at)); });
    // Tab reaches the chart, and the menu key or Shift+F10 opens its menu there
    // (the toolkit itself turns only the menu key into a menu request).
    MSChart1_->setFocusPolicy(Qt::TabFocus);
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), MSChart1_);
    menuKey->setContext(Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this,
            [this] { chartMenu_->popup(MSChart1_->mapToGlobal(MSChart1_->rect().center())); });

    auto* frameLayout = new QVBoxLayout(Frame1_);
    frameLayout->setContentsMargins(twipsToPixels(60, dpi), twipsToPixels(30, dpi), twipsToPixels(60, dpi),
                                    twipsToPixels(60, dpi));
    frameLayout->setSpacing(0);
    frameLayout->addWidget(chartStack_, 1);
}

void MainWindow::placeChartSwitches() {
    const QSize size = chartSwitches_->sizeHint();
    const int right = twipsToPixels(60, logicalDpiY());
    chartSwitches_->setGeometry(Frame1_->width() - size.width() - right, 0, size.width(), size.height());
    QMargins margins = Frame1_->layout()->contentsMargins();
    const int below = std::max(0, size.height() - Frame1_->contentsRect().top()) + 2;
    if (margins.top() != below) {
        margins.setTop(below);
        Frame1_->layout()->setContentsMargins(margins);
    }
}

// The chart frame's least height leaves the plot the same room on either key
// axis: on the time axis it grows by the axis's extra rows, and the splitter
// takes them from the panel, which scrolls.
void MainWindow::keepChartReadable() {
    Frame1_->setMinimumHeight(twipsToPixels(CHART_FRAME_LEAST_HEIGHT, logicalDpiY()) + chart1_->keyAxisExtraHeight());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame1_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeChartSwitches();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::buildStatusLine(double dpi) {
    auto* line = new QWidget(client_);
    line->setObjectName(QStringLiteral("StatusLine"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(twipsToPixels(120, dpi), 0, 0, twipsToPixels(60, dpi));
    layout->setSpacing(twipsToPixels(90, dpi));

    Command1_ = new QPushButton(QStringLiteral("S"), line);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setFixedSize(pixelRect(place::Command1, dpi).size());
    Command1_->setToolTip(QStringLiteral("Save a picture of the window"));
    connect(Command1_, &QPushButton::clicked, this, &MainWindow::screenshotCommand);
    // Hidden for a screenshot, it keeps its place, so that nothing moves in the picture.
    QSizePolicy keepPlace = Command1_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Command1_->setSizePolicy(keepPlace);

    Text4_ = makeStatusBox(line, "Text4", place::Text4, dpi);
    Text4_->setMinimumWidth(twipsToPixels(1500, dpi));
    setTextColour(Text4_, colourFromBgr(0x00808080), QPalette::Text);
    Text2_ = makeStatusBox(line, "Text2", place::Text2, dpi);
    // Wide enough for the largest position a full table gives.
    const int positionWidth = Text2_->fontMetrics().horizontalAdvance(QStringLiteral("#10000 / 10000")) + 12;
    Text2_->setFixedWidth(std::max(twipsToPixels(place::Text2.width, dpi), positionWidth));
    Text2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(Text2_, QApplication::palette("QMenu").color(QPalette::WindowText), QPalette::Text);

    HScroll1_ = new QScrollBar(Qt::Horizontal, line);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setFixedSize(pixelRect(place::HScroll1, dpi).size());
    HScroll1_->setFocusPolicy(Qt::NoFocus);
    HScroll1_->setPageStep(RECORDS_PER_PAGE);
    // Wheel, arrows, trough clicks and keys show the record they land on; while
    // the thumb is dragged nothing runs until it is let go.
    connect(HScroll1_, &QScrollBar::valueChanged, this, [this](int position) {
        if (!HScroll1_->isSliderDown()) runScroll(position);
    });
    connect(HScroll1_, &QScrollBar::sliderReleased, this, [this] { runScroll(HScroll1_->value()); });

    layout->addWidget(Command1_);
    layout->addWidget(Text4_, 1);
    layout->addWidget(Text2_);
    layout->addWidget(HScroll1_);
    static_cast<QVBoxLayout*>(client_->layout())->addWidget(line);
}

void MainWindow::placePicture2() {
    Picture2_->setGeometry(QRect(QPoint(0, 0), client_->size()));
    if (canvas_.size() != client_->size()) {
        canvas_ = QImage(client_->size(), QImage::Format_RGB32);
        canvas_.fill(FORM_GREY);
    }
}

void MainWindow::load(const QString& programDirectory) {
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/skarna");
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The system's folders ($XDG_CONFIG_DIRS, else /etc/xdg) follow the user's in the list.
    std::vector<std::string> systemFolders;
    const QStringList configFolders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (qsizetype k = 1; k < configFolders.size(); ++k) systemFolders.push_back(logicPath(configFolders[k] + QStringLiteral("/skarna")));
    startUp(session_, logicPath(programDirectory), logicPath(userFolder), logicPath(pictures), systemFolders);
    session_.openFolder = logicPath(settings_->lastFolder());
    session_.homeFolder = logicPath(QDir::homePath());
    showView();
}

void MainWindow::fitIntoScreen() {
    const bool restored = restoreGeometry(settings_->windowGeometry());
    // A kept window stays on the screen it was kept on, while that screen is there.
    const QRect available = restored ? freeScreenAreaAt(geometry().center()) : freeScreenArea(this);
    if (available.isEmpty()) return;
    const QMargins frame = windowFrame(this);
    const double dpi = logicalDpiY();

    // Centred on the screen at the first start, and wherever a kept place no longer fits.
    std::optional<QRect> placed;
    if (restored) {
        placed = placeRestored(available, frame, frameGeometry() != geometry(), geometry());
    } else {
        // As large as the panel and the chart need, as far as the screen allows.
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int width = panel_->width() + scrollBar + client_->layout()->contentsMargins().right() + 4;
        const int height = menuBar()->sizeHint().height() + panel_->height() + splitter_->handleWidth() +
                           twipsToPixels(CHART_FRAME_HEIGHT, dpi) + client_->layout()->itemAt(1)->sizeHint().height() +
                           statusBar()->sizeHint().height() + scrollBar;
        placed = fitFrame(available, frame, QSize(width, height));
    }
    // A kept place that fits is left as it was restored.
    if (placed) {
        resize(placed->size().shrunkBy(frame));
        moveFrameTo(this, *placed, frame);
    }

    layout()->activate();
    if (!splitter_->restoreState(settings_->splitterState())) {
        // The panel as high as it is where there is room, the chart keeping at least its least height.
        const int total = std::max(0, splitter_->height() - splitter_->handleWidth());
        const int panelHeight = std::min(panelScroll_->maximumHeight(), std::max(total - Frame1_->minimumHeight(), total / 3));
        splitter_->setSizes({panelHeight, total - panelHeight});
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!fitted_) {
        fitted_ = true;
        fitIntoScreen();
        for (int tick = 1; tick <= FRAME_LOOKS; ++tick) QTimer::singleShot(tick * FRAME_LOOK_MS, this, &MainWindow::placeInsideFrame);
    }
    QMainWindow::showEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    placeInsideFrame();
}

// The first time the window manager's frame is known, the window is placed
// again should the frame not fit the screen: the allowance made for it was
// too small, or a kept place was judged by its inner area alone. Window
// managers that honour the place asked for move nothing when they frame the
// window, so the frame is also looked for a few times after the first show.
void MainWindow::placeInsideFrame() {
    if (!fitted_ || frameChecked_ || frameGeometry() == geometry()) return;
    frameChecked_ = true;
    const QRect available = freeScreenArea(this);
    if (available.isEmpty() || available.contains(frameGeometry()) || isMaximized() || isFullScreen()) return;
    const QMargins frame = windowFrame(this);
    const QPoint place = frameGeometry().topLeft();
    const QRect placed = fitFrame(available, frame, size(), &place);
    resize(placed.size().shrunkBy(frame));
    move(placed.topLeft());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The panel's scroll area is never higher than the panel (and its scroll bar
    // where the window is narrower): the chart takes the rest.
    const bool scrollsAcross = splitter_->width() < panel_->width();
    const int barHeight = scrollsAcross ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    panelScroll_->setMaximumHeight(panel_->height() + barHeight);
    placePicture2();
    showStatusText();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    settings_->setWindowGeometry(saveGeometry());
    settings_->setSplitterState(splitter_->saveState());
    QMainWindow::closeEvent(event);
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
    if (force || shown_.Label8Carried != view.Label8Carried) {
        shown_.Label8Carried = view.Label8Carried;
        setTextColour(Label8_, view.Label8Carried ? colourFromBgr(0x00FF0000) : NOT_CARRIED_GREY);
        Label8_->setToolTip(view.Label8Carried ? QString()
                                               : QStringLiteral("The message of an earlier beacon record: "
                                                                "the record shown carries none"));
    }
    showText(Label9_, shown_.Label9, view.Label9, force);
    showText(Label12_, shown_.Label12, view.Label12, force);
    showText(Text2_, shown_.Text2, view.Text2, force);
    if (force || shown_.Text4 != view.Text4 || shown_.progress != loadProgress_) {
        shown_.Text4 = view.Text4;
        shown_.progress = loadProgress_;
        showStatusText();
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

    if (chart1_->show(view.MSChart1, session_.display.decimalSeparator)) showChartArea();
    if (chart1_->markedRecord() != scroll.position) chart1_->markRecord(scroll.position);
    chart2_->show(view.MSChart2, session_.display.decimalSeparator);
    if (force || shown_.loadSummary != view.loadSummary || shown_.loadProblems != view.loadProblems) {
        shown_.loadSummary = view.loadSummary;
        shown_.loadProblems = view.loadProblems;
        LoadSummary_->setText(logicText(view.loadSummary));
        LoadSummary_->setToolTip(logicText(view.loadProblems));
        // Without a summary (during a live pass) its room goes to the pass's indicator.
        LoadSummary_->setVisible(!view.loadSummary.empty());
    }
    if (force) showChartArea();
}

void MainWindow::showStatusText() {
    const QString whole = logicText(shown_.Text4) + loadProgress_;
    const QString shown = shownPaths(whole);
    const int room = std::max(0, Text4_->width() - 8);
    const QString elided = Text4_->fontMetrics().elidedText(shown, Qt::ElideMiddle, room);
    if (Text4_->text() != elided) {
        Text4_->setText(elided);
        Text4_->setCursorPosition(0);
    }
    Text4_->setToolTip(whole);
}

void MainWindow::showChartArea() {
    if (chart1_->hasData() && !chart1_->lacksTimes()) {
        chartStack_->setCurrentWidget(MSChart1_);
        return;
    }
    const auto group = groupOf(session_.view.selectedChannel);
    if (chart1_->lacksTimes()) {
        // A capture without time frames, as a live server may send it.
        chartHint_->setText(QStringLiteral("None of these records carries a time (their capture holds no time frames):"
                                           " choose \"Records\" to chart them"));
    } else {
        // Where the records would have come from: the files, the archive's period or the pass.
        const bool passRunning = live_ && live_->connection().running();
        const QString source = archive_->showing(session_)             ? QStringLiteral("in the archive's period")
                               : passRunning                           ? QStringLiteral("received yet")
                               : session_.inputIsServer()              ? QStringLiteral("received")
                                                                       : QStringLiteral("in the files loaded");
        chartHint_->setText(!session_.core.store.countsKnown() || !group
                                ? QString::fromLatin1(START_HINT)
                                : QStringLiteral("No %1 records %2").arg(QLatin1String(groupName(*group)), source));
    }
    chartStack_->setCurrentWidget(chartHint_);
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

void MainWindow::runScroll(int position) {
    session_.view.HScroll1.position = position;
    onScroll(session_.viewer());
    showArchiveView();
}

void MainWindow::stepRecord(int records) {
    const ScrollBarState& scroll = session_.view.HScroll1;
    if (scroll.maximum < scroll.minimum) return;
    showRecordNumber(std::clamp(scroll.position + records, scroll.minimum, scroll.maximum));
}

void MainWindow::showRecordNumber(int record) {
    const ScrollBarState& scroll = session_.view.HScroll1;
    if (session_.loading || scroll.maximum < scroll.minimum || record == scroll.position) return;
    runScroll(std::clamp(record, scroll.minimum, scroll.maximum));
}

void MainWindow::stepChannel(int step) {
    if (session_.loading) return;
    for (int channel = session_.view.selectedChannel + step; channel >= 0 && channel < CHANNEL_COUNT; channel += step) {
        if (!Option1(channel)) continue;  // a row outside the panel
        optionClicked(channel);
        revealRow(channel);
        return;
    }
}

void MainWindow::revealRow(int channel) {
    switch (channelRowPlace(channel).container) {
    case RowContainer::EpsTab: SSTab1_->setCurrentIndex(0); break;
    case RowContainer::ObcTab: SSTab1_->setCurrentIndex(1); break;
    case RowContainer::GnssTab: SSTab1_->setCurrentIndex(2); break;
    default: break;
    }
    panelScroll_->ensureWidgetVisible(Option1(channel));
}

void MainWindow::check1Clicked(bool bars) {
    session_.view.Check1 = bars;
    drawChannel(session_.viewer(), session_.view.selectedChannel);
    showArchiveView();
}

void MainWindow::keyAxisClicked(bool records) {
    chart1_->setKeyAxis(records ? ChartRenderer::KeyAxis::Records : ChartRenderer::KeyAxis::Time);
    settings_->setTimeAxis(!records);
    keepChartReadable();
    showChartArea();
}

void MainWindow::noteProgress(const BatchProgress& progress) {
    loadProgress_ = progress.fileCount > 1 && progress.fileNumber <= progress.fileCount
                        ? QStringLiteral("   (file %1 of %2)").arg(progress.fileNumber).arg(progress.fileCount)
                        : QString();
}

void MainWindow::openKissCommand() {
    if (session_.loading) return;  // one batch at a time
    // A pass ends only once files are chosen: a cancelled dialog leaves it running.
    openKissFiles(
        session_, [this](const BatchProgress& progress) { noteProgress(progress); },
        [this] { live_->endBeforeLoad(); });
    afterBatch();
}

void MainWindow::openCsvCommand() {
    if (session_.loading) return;
    // A pass ends only once files are chosen: a cancelled dialog leaves it running.
    openCsvFiles(
        session_, [this](const BatchProgress& progress) { noteProgress(progress); },
        [this] { live_->endBeforeLoad(); });
    afterBatch();
}

bool MainWindow::loadCaptureFiles(const QStringList& paths) {
    if (session_.loading || paths.isEmpty()) return false;
    live_->endBeforeLoad();
    // One batch: each file read by the reader of its kind (".csv" a SatNOGS export).
    skarna::loadCaptureFiles(session_, batchFilesOf(logicPaths(paths)),
                             [this](const BatchProgress& progress) { noteProgress(progress); });
    afterBatch();
    return true;
}

void MainWindow::afterBatch() {
    loadProgress_.clear();
    rememberFiles(session_.view.List3.entries());
    showView();
}

// The files of a batch, or a file followed, go to the top of File > Recent,
// and the next Open dialog starts in their folder.
void MainWindow::rememberFiles(const std::vector<std::string>& paths) {
    // Kept as texts that give the names back whole, in whatever encoding.
    QStringList read;
    std::string lastRead;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        read << pathText(path);
        lastRead = path;
    }
    if (read.isEmpty()) return;
    settings_->addRecentFiles(read);
    settings_->setLastFolder(pathText(folderOf(lastRead)));
    rebuildRecentMenu();
}

void MainWindow::rebuildRecentMenu() {
    MnuRecent_->clear();
    const QStringList recent = settings_->recentFiles();
    for (int k = 0; k < recent.size(); ++k) {
        const QString path = recent[k];
        const std::string file = logicPath(path);
        // An "&" of the name is shown, not taken as the entry's key.
        const QString label = logicText(fileNameOf(file)).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = MnuRecent_->addAction(QStringLiteral("&%1  %2").arg(k + 1).arg(label),
                                               this, [this, path] { loadCaptureFiles({path}); });
        entry->setToolTip(logicText(file));
        entry->setStatusTip(logicText(file));
    }
    if (!recent.isEmpty()) {
        MnuRecent_->addSeparator();
        MnuRecent_->addAction(QStringLiteral("&Clear list"), this, [this] {
            settings_->clearRecentFiles();
            rebuildRecentMenu();
        });
    }
    MnuRecent_->setEnabled(!recent.isEmpty());
}

// The exports and the screenshot read the store as a finished load left it.
void MainWindow::writeCsvCommand() {
    if (skarna::writeCsvCommand(session_)) archive_->exportWritten(session_);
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

void MainWindow::saveChartCommand() {
    if (!chart1_->hasData()) return;
    // Offered beside the capture and named after it, in the file system's bytes:
    // a Latin-1 name is no text of Qt's, which shows its letter as U+FFFD.
    const QString input = pathText(session_.inputPath);
    std::string folder = session_.inputPath.empty() ? logicPath(QDir::homePath()) : logicPath(QFileInfo(input).absolutePath());
    std::string name = logicPath(QFileInfo(input).completeBaseName()) + "-chart.png";
    // A server's address is no path: the chart goes where the server's exports go, named as they are.
    if (const ExportTarget target = session_.exportTarget(); target.serverFolder) {
        folder = target.serverFolder->empty() ? logicPath(QDir::homePath()) : *target.serverFolder;
        name = serverExportName(target.inputPath) + "-chart.png";
    }
    ExactNameFileDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Save chart as"));
    dialog.setNameFilter(QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.offerFile(folder.ends_with('/') ? folder + name : folder + "/" + name);
    fitDialogIntoScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::vector<std::string> chosen = dialog.chosenFiles();
    if (!chosen.empty()) saveChartTo(pathText(chosen.front()));
}

void MainWindow::saveChartTo(const QString& path) {
    const std::string target = logicPath(path);
    // Written as the exports are: whole or not at all, never over a capture of the batch.
    const ExportTarget exportTarget = session_.exportTarget();
    std::vector<std::string> inputs = exportTarget.batchInputs;
    inputs.push_back(exportTarget.inputPath);
    if (std::any_of(inputs.begin(), inputs.end(), [&](const std::string& input) { return sameFile(target, input); })) {
        session_.view.Text4 = target + " could not be written: it is a capture file of the batch";
        showView();
        return;
    }
    const QByteArray bytes = chart1_->chartFile(QFileInfo(path).suffix());
    if (bytes.isEmpty()) {
        session_.view.Text4 = target + " could not be written: the chart could not be drawn";
        showView();
        return;
    }
    ReplacingFile file(target, TextEncoding::Latin1, FifoWithoutReader::Refuse);
    file.writeEncoded(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const bool written = file.commit();
    session_.view.Text4 = target + (written ? " has been written" : " could not be written: " + file.failureReason());
    showView();
}

void MainWindow::showArchiveView() {
    archive_->viewChanged(session_, archiveChartWidth(true));
    showView();
}

void MainWindow::drawArchiveView() {
    archive_->chartWidthChanged(session_, archiveChartWidth(false));
    showView();
}

int MainWindow::archiveChartWidth(bool userAction) {
    if (userAction) archiveRedraws_ = 0;
    archiveChartWidth_ = MSChart1_->axisRect()->width();
    return archiveChartWidth_;
}

void MainWindow::openArchiveCommand() {
    if (session_.loading) return;
    FileOpenRequest request;
    request.filters = {{"Mission Archives", "*.db"}, {"All Files", "*"}};
    const auto chosen = session_.platform.fileDialog->chooseFiles(request);
    if (chosen && !chosen->empty()) openArchive(pathText(chosen->front()));
}

bool MainWindow::openArchive(const QString& path) {
    if (session_.loading) return false;
    // A pass ends only for an archive that opens.
    const std::string refusal = archive_->open(session_, logicPaths({path}).front(), archiveChartWidth(true),
                                               [this] { live_->endBeforeLoad(); });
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
    live_->endBeforeLoad();
    archive_->choosePeriod(session_, static_cast<ArchivePeriodChoice>(choice), archiveChartWidth(true));
    showView();
}

void MainWindow::archiveFromToCommand() {
    ArchivePeriodDialog dialog(archive_->boundedPeriod(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    live_->endBeforeLoad();
    archive_->choosePeriod(session_, dialog.period(), archiveChartWidth(true));
    showView();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (draggedFiles(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::optional<QStringList> dragged = draggedFiles(event->mimeData());
    if (!dragged) return;
    const QStringList paths = *dragged;
    event->acceptProposedAction();
    // Loaded after the drop has finished, so that the dragging program is not kept waiting.
    QMetaObject::invokeMethod(this, [this, paths] { loadCaptureFiles(paths); }, Qt::QueuedConnection);
}

}  // namespace skarna::window
