#pragma once

#include <optional>

#include "app/ServerAddress.h"

class QWidget;

namespace skarna::window {

// File > "Connect to KISS Server...": asks for the host and the port,
// offering the ones used last (kept with QSettings), at first gr-satellites'
// 127.0.0.1:8100. None when cancelled.
std::optional<ServerAddress> askForServer(QWidget* parent);

// The server offered first: the one connected to last, else the default.
ServerAddress rememberedServer();
void rememberServer(const ServerAddress& server);

}  // namespace skarna::window
