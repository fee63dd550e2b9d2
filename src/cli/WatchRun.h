// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CommandLine.h"
#include "WatchRounds.h"

class QObject;

// `lumora --watch`: each round's lines (or records) printed in the order given (WatchPrinter),
// until a termination signal ends it (130 for Ctrl+C, 143 for SIGTERM). It needs no display.
//
// Without --notify the program becomes lumora-watch (exec, the same process): a Qt Core program
// that links nothing of the window, so that between rounds the watch holds no more than a bare
// Qt Core program with one timer. With --notify it watches in this program, which has Qt D-Bus.
namespace WatchRun {

int run(const CommandLine::Request &request, int &argc, char **argv);
// The same in the application object that is already there, in this program.
int watch(const CommandLine::Request &request);

// What the request watches, each round looked up by `program` with the request's sources.
WatchRounds::Plan planFor(const CommandLine::Request &request, const QString &program);
// The desktop's notifications (DesktopNotifications, owned by `owner`): a crossing of the
// watch's level shown in place of the city's earlier one; no service said once on stderr.
WatchRounds::Notifier desktopNotifier(QObject *owner);

} // namespace WatchRun
