#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "app/LiveBrowsing.h"
#include "app/ServerAddress.h"

class QAction;
class QMenu;
class QPushButton;
class QStatusBar;

namespace skarna {
struct DecoderSession;
}

namespace skarna::window {

class ElidedLabel;
class LiveConnection;
class WindowSettings;

// What the window offers for a live pass: File > "Connect to KISS Server...",
// "Follow Capture File..." and "Disconnect"; in the status line an indicator
// (connected / reconnecting in N s / frames received / seconds since the last
// frame) and "Go to newest" while the user looks at an older record. New
// records are shown as they arrive, at most five times a second.
class LiveControls final : public QObject {
    Q_OBJECT
public:
    // The entries go into the File menu before `before` (its Exit entry), the
    // indicator and the button into the status bar; showView shows the view.
    // The server connected to last is kept in the settings.
    LiveControls(DecoderSession& session, WindowSettings& settings, QMenu* fileMenu, QAction* before,
                 QStatusBar* statusBar, std::function<void()> showView, QObject* parent = nullptr);
    ~LiveControls() override;

    // A batch is about to be loaded: the pass ends first, so that nothing
    // arrives into the store while the batch fills it.
    void endBeforeLoad();

    // The connect command's dialog; a test puts its own answer here.
    std::function<std::optional<ServerAddress>()> askForServer;
    // A file is being followed (the window keeps it with the files it loaded).
    std::function<void(const std::string& path)> fileFollowed;

    QAction* MnuConnect() const { return connect_; }
    QAction* MnuFollow() const { return follow_; }
    QAction* MnuDisconnect() const { return disconnect_; }
    ElidedLabel* indicator() const { return indicator_; }
    QPushButton* goToNewestButton() const { return goToNewest_; }
    LiveConnection& connection() const { return *connection_; }
    // How often the view was brought up to the arrived records.
    int refreshes() const { return refreshes_; }

    // New records are shown this long after the last time at the soonest.
    static constexpr int REFRESH_INTERVAL_MS = 200;

private:
    void connectCommand();
    void followCommand();
    void disconnectCommand();
    void startBrowsing();
    void framesDecoded();
    void refresh();
    void tick();
    void showControls();

    DecoderSession& session_;
    std::function<void()> showView_;
    LiveConnection* connection_;
    LiveBrowsing browsing_;
    QAction* connect_;
    QAction* follow_;
    QAction* disconnect_;
    ElidedLabel* indicator_;
    QPushButton* goToNewest_;
    QTimer refreshTimer_;
    QTimer tickTimer_;
    QElapsedTimer sinceRefresh_;
    int refreshes_ = 0;
};

}  // namespace skarna::window
