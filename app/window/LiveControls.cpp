/*
 * Adds the live pass's commands to the File menu and its indicator and "Go to newest" button to
 * the status bar, and drives them from a LiveConnection's signals. Decoded frames do not redraw at
 * once: framesDecoded schedules a single-shot refresh no sooner than REFRESH_INTERVAL_MS after the
 * previous one. A one-second tick keeps the indicator's times current while no frames come.
 * LiveBrowsing tracks whether the user stays at the newest record or has moved away, which decides
 * what refresh shows and the count on the button.
 */
#include "app/window/LiveControls.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "app/DecoderSession.h"
#include "app/LiveStatusText.h"
#include "app/window/ConnectDialog.h"
#include "app/window/ElidedLabel.h"
#include "app/window/LiveConnection.h"
#include "app/window/PathText.h"
#include "viewer/RecordBrowser.h"

namespace skarna::window {
namespace {

const std::vector<FileTypeFilter> FOLLOW_FILTERS = {
    {"KISS Files", "*.kss"}, {"CSV Files", "*.csv"}, {"All Files", "*"}};

}  // namespace

LiveControls::LiveControls(DecoderSession& session, WindowSettings& settings, QMenu* fileMenu, QAction* before,
                           QStatusBar* statusBar, std::function<void()> showView, QObject* parent)
    : QObject(parent), session_(session), showView_(std::move(showView)), connection_(new LiveConnection(session, this)) {
    // The default asks through a dialog on the menu's window; a test may replace askForServer.
    askForServer = [fileMenu, &settings] { return window::askForServer(fileMenu->parentWidget(), settings); };

    connect_ = new QAction(QStringLiteral("Connect to &KISS Server\u2026"), this);
    connect_->setObjectName(QStringLiteral("MnuConnect"));
    follow_ = new QAction(QStringLiteral("&Follow Capture File\u2026"), this);
    follow_->setObjectName(QStringLiteral("MnuFollow"));
    disconnect_ = new QAction(QStringLiteral("&Disconnect"), this);
    disconnect_->setObjectName(QStringLiteral("MnuDisconnect"));
    // Between the Open commands and Exit, set apart by separators.
    fileMenu->insertActions(before, {connect_, follow_, disconnect_});
    // The separator also goes before `before`, so it stands between Disconnect and Exit.
    fileMenu->insertSeparator(before);
    QObject::connect(connect_, &QAction::triggered, this, &LiveControls::connectCommand);
    QObject::connect(follow_, &QAction::triggered, this, &LiveControls::followCommand);
    QObject::connect(disconnect_, &QAction::triggered, this, &LiveControls::disconnectCommand);

    goToNewest_ = new QPushButton(statusBar);
    goToNewest_->setObjectName(QStringLiteral("GoToNewest"));
    goToNewest_->setFlat(true);
    // Brings the user back to the newest record, then redraws the view and the status controls.
    QObject::connect(goToNewest_, &QPushButton::clicked, this, [this] {
        browsing_.goToNewest(session_.viewer());
        showView_();
        showControls();
    });
    indicator_ = new ElidedLabel(statusBar);
    indicator_->setObjectName(QStringLiteral("LiveIndicator"));
    statusBar->addPermanentWidget(goToNewest_);
    // The room the summary of a load leaves: a pass has none (until it ends).
    statusBar->addPermanentWidget(indicator_, 1);

    refreshTimer_.setSingleShot(true);
    QObject::connect(&refreshTimer_, &QTimer::timeout, this, &LiveControls::refresh);
    // The seconds since the last frame and a user who moved are shown without new frames too.
    tickTimer_.setInterval(1000);
    QObject::connect(&tickTimer_, &QTimer::timeout, this, &LiveControls::tick);
    QObject::connect(connection_, &LiveConnection::framesDecoded, this, &LiveControls::framesDecoded);
    QObject::connect(connection_, &LiveConnection::statusChanged, this, [this] {
        showControls();
        showView_();
    });
    // Started here so that the first framesDecoded has a time to measure from.
    sinceRefresh_.start();
    showControls();
}

LiveControls::~LiveControls() = default;

void LiveControls::endBeforeLoad() {
    // Without a running pass, the timers and the controls are left as they are.
    if (!connection_->running()) return;
    connection_->stop();
    refreshTimer_.stop();
    tickTimer_.stop();
    showControls();
}

void LiveControls::connectCommand() {
    if (session_.loading) return;  // the batch being read owns the store
    // An empty askForServer or a cancelled dialog gives no server, and nothing changes.
    const auto server = askForServer ? askForServer() : std::nullopt;
    if (!server) return;
    connection_->connectToServer(*server);
    startBrowsing();
}

void LiveControls::followCommand() {
    if (session_.loading) return;
    FileOpenRequest request;
    request.filters = FOLLOW_FILTERS;
    request.title = "Follow Capture File";
    request.startFolder = session_.captureDialogFolder();
    const auto chosen = session_.platform.fileDialog->chooseFiles(request);
    if (!chosen || chosen->empty()) return;
    // Of several chosen files, only the last is followed; on failure the view shows the reason put
    // into Text4, and no browsing starts.
    if (!connection_->followFile(chosen->back()).empty()) {
        showView_();
        return;
    }
    if (fileFollowed) fileFollowed(chosen->back());
    startBrowsing();
}

void LiveControls::disconnectCommand() {
    connection_->stop();
    refreshTimer_.stop();
    // One refresh shows what arrived before the stop, even when a delayed refresh was pending.
    refresh();
}

void LiveControls::startBrowsing() {
    // As after a load: channel 5 selected; the user stands at the newest record.
    refreshAfterLoad(session_.viewer());
    browsing_.start();
    tickTimer_.start();
    refresh();
}

void LiveControls::framesDecoded() {
    // Frames that arrive while a refresh is pending are shown by that refresh.
    if (refreshTimer_.isActive()) return;
    const qint64 since = sinceRefresh_.elapsed();
    // For example 50 ms since the last refresh waits 150 ms more; 350 ms since runs at once with
    // 0.
    refreshTimer_.start(since >= REFRESH_INTERVAL_MS ? 0 : static_cast<int>(REFRESH_INTERVAL_MS - since));
}

void LiveControls::refresh() {
    ++refreshes_;
    sinceRefresh_.start();
    browsing_.showArrived(session_.viewer());
    showView_();
    showControls();
}

void LiveControls::tick() {
    if (browsing_.showArrived(session_.viewer())) showView_();
    showControls();
    // The controls are shown once after the pass ends, and then the tick stops itself.
    if (!connection_->running()) tickTimer_.stop();
}

void LiveControls::showControls() {
    const bool running = connection_->running();
    disconnect_->setEnabled(running);
    indicator_->setWholeText(logicText(liveStatusText(connection_->status())));
    indicator_->setVisible(running);
    // Counts records arrived since the user moved only while a pass runs; otherwise the button is
    // hidden.
    const int arrived = running ? browsing_.arrivedSinceMoved(session_.viewer()) : 0;
    if (arrived > 0) goToNewest_->setText(QStringLiteral("Go to newest (%1 new)").arg(arrived));
    goToNewest_->setVisible(arrived > 0);
}

}  // namespace skarna::window
