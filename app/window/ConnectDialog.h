#pragma once

#include <optional>

#include "app/ServerAddress.h"

class QWidget;

namespace skarna::window {

class WindowSettings;

// File > "Connect to KISS Server...": asks for the host and the port,
// offering the ones used last (kept in the window's settings), at first
// gr-satellites' 127.0.0.1:8100, and keeps the ones chosen. None when cancelled.
std::optional<ServerAddress> askForServer(QWidget* parent, WindowSettings& settings);

}  // namespace skarna::window
