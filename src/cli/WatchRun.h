// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CommandLine.h"
#include "WatchRounds.h"

#include <functional>

class QObject;

// `lumora --watch`: each round's lines (or records) printed in the order given (WatchPrinter),
// until a termination signal ends it (130 for Ctrl+C, 143 for SIGTERM). It needs no display.
//
// Without --notify the program becomes lumora-watch (exec, the same process): a Qt Core program
// that links nothing of the window, so that between rounds the watch holds no more than a bare
// Qt Core program with one timer. With --notify it watches in this program, with the notifier
// the program's desktop part makes (DesktopParts::notifier, the desktop's notifications over
// Qt D-Bus).
namespace WatchRun {

using NotifierMaker = std::function<WatchRounds::Notifier(QObject *owner)>;

int run(const CommandLine::Request &request, int &argc, char **argv, const NotifierMaker &notifier);
// The same in the application object that is already there, in this program.
int watch(const CommandLine::Request &request, const NotifierMaker &notifier);

// What the request watches, each round looked up by `program` with the request's sources.
WatchRounds::Plan planFor(const CommandLine::Request &request, const QString &program);

} // namespace WatchRun
