#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "app/LivePass.h"
#include "app/LiveStatusText.h"
#include "app/ReconnectDelay.h"
#include "app/ServerAddress.h"

class QTcpSocket;

namespace skarna {
class CaptureFollower;
struct DecoderSession;
}  // namespace skarna

namespace skarna::window {

// The window's live pass: a KISS server read through a QTcpSocket in Qt's event
// loop, or a capture file looked at on a timer, decoded into the session as
// the bytes arrive. Nothing here waits: a slow or silent server, a refused or
// lost connection never hold the window up. A lost or refused connection is
// tried again with ReconnectDelay's growing delays until stop().
class LiveConnection final : public QObject, private LivePassObserver {
    Q_OBJECT
public:
    explicit LiveConnection(DecoderSession& session, QObject* parent = nullptr);
    ~LiveConnection() override;

    // Starts a pass from the server, emptying the session as File > Open does.
    void connectToServer(const ServerAddress& server);
    // Starts a pass from the capture file: read from its start, then as it
    // grows. The reason when it cannot be read (nothing is changed then).
    std::string followFile(const std::string& path);
    // Ends the pass: the connection is closed or the file left; the records stay.
    void stop();
    bool running() const { return state_ != LiveStatus::State::Off; }
    LiveStatus status() const;

    // How often a followed file is looked at.
    static constexpr int FOLLOW_INTERVAL_MS = 100;

signals:
    // Telemetry frames have been decoded into the store.
    void framesDecoded();
    // The state changed (connected, lost, reconnecting ...), or there is
    // something to say in the status line.
    void statusChanged();

private:
    void frameDecoded(const LiveFrame& frame) override;
    void storeFull() override;

    void startPass(const std::string& source);
    void openConnection();
    void readSocket();
    void connectionEnded(const QString& problem);
    void lookAtFile();
    void say(const std::string& text);

    DecoderSession& session_;
    LivePass pass_;
    QTcpSocket* socket_;
    QTimer retryTimer_;
    QTimer followTimer_;
    std::unique_ptr<CaptureFollower> follower_;
    ReconnectDelay delay_;
    std::optional<ServerAddress> server_;
    LiveStatus::State state_ = LiveStatus::State::Off;
    std::string source_;
    std::string problem_;
    long long frames_ = 0;
    bool framesPending_ = false;
    QElapsedTimer sinceLastFrame_;
};

}  // namespace skarna::window
