// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>

class QObject;

// Calls `handler` from the event loop, with the signal's number, when SIGTERM, SIGINT or SIGHUP
// arrives (a logout, Ctrl+C). Set once per process; `context` keeps the handler alive.
void handleTerminationSignals(QObject *context, std::function<void(int signal)> handler);
