/*
 * Runs one live pass at a time, either from a KISS server over a QTcpSocket or from a capture file
 * read in steps on a timer, and feeds the bytes to a LivePass that calls back frameDecoded and
 * storeFull. The pass's state moves from Off to Connecting, Connected and Reconnecting for a
 * server, or to Following for a file. Every pass begins with startPass, which first calls stop so
 * that an earlier pass is ended and summarised. Frames decoded during one read or look set
 * framesPending_, so framesDecoded is emitted once per read or look, not once per frame.
 */
#include "app/window/LiveConnection.h"

#include <QTcpSocket>
#include <algorithm>

#include "app/CaptureFollower.h"
#include "app/DecoderSession.h"
#include "app/LoadStatus.h"
#include "intake/CaptureKind.h"

namespace skarna::window {
namespace {

// How much of a followed file one look reads, so that a long capture is read
// in steps between which the window stays responsive.
constexpr std::size_t FOLLOW_STEP = 4 << 20;

}  // namespace

LiveConnection::LiveConnection(DecoderSession& session, QObject* parent)
    : QObject(parent), session_(session), pass_(session, *this), socket_(new QTcpSocket(this)) {
    // The retry timer reopens the connection once after each loss; connectionEnded starts it again
    // with the next, longer delay.
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &LiveConnection::openConnection);
    followTimer_.setSingleShot(true);
    connect(&followTimer_, &QTimer::timeout, this, &LiveConnection::lookAtFile);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        state_ = LiveStatus::State::Connected;
        problem_.clear();
        // A connection that is made starts the growing delays from their beginning again.
        delay_.reset();
        pass_.beginSource(source_, CaptureKind::Kiss, LivePass::Source::Server);
        emit statusChanged();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &LiveConnection::readSocket);
    // Both signals may come for one ending; connectionEnded acts only on the first.
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { connectionEnded(socket_->errorString()); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { connectionEnded(QStringLiteral("closed by the server")); });
}

LiveConnection::~LiveConnection() {
    // The socket's last signals must not reach a pass that is going.
    socket_->disconnect(this);
    // abort, not close, so that no buffered bytes are still written or read while the object goes.
    socket_->abort();
}

void LiveConnection::startPass(const std::string& source) {
    // Ends any earlier pass first, writing its summary, before the counters and the source are
    // reset.
    stop();
    source_ = source;
    frames_ = 0;
    problem_.clear();
    delay_.reset();
    pass_.start();
    session_.view.Text4 = source;
}

void LiveConnection::connectToServer(const ServerAddress& server) {
    // startPass clears server_ through stop, so the address is stored only after it.
    startPass(server.text());
    server_ = server;
    openConnection();
}

void LiveConnection::openConnection() {
    state_ = LiveStatus::State::Connecting;
    // The name is looked up by Qt without waiting in the event loop.
    socket_->connectToHost(QString::fromStdString(server_->host), server_->port);
    emit statusChanged();
}

std::string LiveConnection::followFile(const std::string& path) {
    // The follower is made before startPass so that a file that cannot be started is reported; on
    // failure it is dropped, and the state stays Off as stop left it.
    auto follower = std::make_unique<CaptureFollower>(pass_, path, captureKindOf(path));
    startPass(path);
    if (std::string failure = follower->start(); !failure.empty()) {
        session_.view.Text4 = path + ": " + failure;
        return failure;
    }
    follower_ = std::move(follower);
    state_ = LiveStatus::State::Following;
    // The first step is read at once instead of after the follow interval.
    lookAtFile();
    emit statusChanged();
    return {};
}

void LiveConnection::stop() {
    retryTimer_.stop();
    followTimer_.stop();
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        // Without the blocker, abort would emit disconnected while the state is still Connected,
        // and connectionEnded would start a reconnect.
        const QSignalBlocker quiet(socket_);
        socket_->abort();
    }
    if (follower_) {
        if (const std::string said = follower_->finish(); !said.empty()) session_.view.Text4 = said;
        follower_.reset();
    }
    if (pass_.inSource()) pass_.endSource();
    if (state_ != LiveStatus::State::Off) {
        // Chosen while server_ is still set: a server pass is summarised as connections, a file as
        // a batch.
        session_.view.loadSummary = server_ ? connectionsSummaryText(pass_.sources()) : batchSummaryText(pass_.sources());
    }
    server_.reset();
    // Read before the state becomes Off, so statusChanged is emitted only when a pass really
    // ended.
    const bool wasRunning = running();
    state_ = LiveStatus::State::Off;
    if (framesPending_) {
        framesPending_ = false;
        emit framesDecoded();
    }
    if (wasRunning) emit statusChanged();
}

LiveStatus LiveConnection::status() const {
    LiveStatus status;
    status.state = state_;
    status.source = source_;
    status.frames = frames_;
    if (frames_ > 0) status.secondsSinceLastFrame = sinceLastFrame_.elapsed() / 1000;
    if (state_ == LiveStatus::State::Reconnecting) {
        // To the nearest second (the timer may run a little over its time), never 0 while waiting.
        status.reconnectInSeconds = std::max(1, (retryTimer_.remainingTime() + 500) / 1000);
        status.problem = problem_;
    }
    if (state_ == LiveStatus::State::Following && follower_) {
        if (const auto look = follower_->notACapture()) status.problem = noTelemetryCause(*look, follower_->kind());
        if (!follower_->fileNote().empty()) {
            // The file's note comes first, followed by "; " and the cause when both are present.
            status.problem = follower_->fileNote() + (status.problem.empty() ? "" : "; " + status.problem);
        }
    }
    return status;
}

void LiveConnection::readSocket() {
    const QByteArray bytes = socket_->readAll();
    // push may call frameDecoded any number of times; the flag below turns them into one signal.
    pass_.push(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (framesPending_) {
        framesPending_ = false;
        emit framesDecoded();
    }
}

void LiveConnection::connectionEnded(const QString& problem) {
    // Both errorOccurred and disconnected may come for one ending.
    if (state_ != LiveStatus::State::Connecting && state_ != LiveStatus::State::Connected) return;
    if (pass_.inSource()) {
        // The source is ended before the socket is aborted, so a frame cut off by the loss is
        // reported in the status line.
        const LivePass::EndedSource ended = pass_.endSource();
        if (ended.endedInAFrame) say(endedInAFrameText(source_));
    }
    problem_ = problem.toStdString();
    state_ = LiveStatus::State::Reconnecting;
    socket_->abort();
    retryTimer_.start(static_cast<int>(std::chrono::milliseconds(delay_.next()).count()));
    emit statusChanged();
}

void LiveConnection::lookAtFile() {
    if (!follower_) return;
    // Reads at most FOLLOW_STEP bytes (4 << 20, that is 4194304).
    CaptureFollower::Look look = follower_->look(FOLLOW_STEP);
    if (look.notACapture) {
        if (!look.said.empty()) look.said += "; ";
        look.said += follower_->path() + ": no telemetry frame so far (" +
                     noTelemetryCause(*look.notACapture, follower_->kind()) + ")";
    }
    if (!look.said.empty()) say(look.said);
    if (framesPending_) {
        framesPending_ = false;
        emit framesDecoded();
    }
    // A file far ahead is read on at once, step by step, between other events.
    followTimer_.start(look.reachedEnd ? FOLLOW_INTERVAL_MS : 0);
}

void LiveConnection::say(const std::string& text) {
    session_.view.Text4 = text;
    emit statusChanged();
}

// Restarts the clock that status() reads for the seconds since the last frame.
void LiveConnection::frameDecoded(const LiveFrame&) {
    ++frames_;
    sinceLastFrame_.start();
    framesPending_ = true;
}

void LiveConnection::storeFull() {
    say(source_ + ": the store is full (" + std::to_string(CAPACITY) +
        " records per table): later frames are counted as not stored");
}

}  // namespace skarna::window
