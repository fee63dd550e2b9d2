// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CommandLine.h"

// `lumora --watch`: the cities looked up now and then at each round of the WatchSchedule, each
// round's lines (or records) printed in the order given, until a termination signal ends it.
//
// Each round is a lookup run of its own, in a child process (`lumora --json`): the engine's
// helper processes (its zygotes, its renderers) live as long as the process that started them,
// so between rounds no engine process is alive and the watch holds no more than a Qt Core
// program with one timer. The watch needs no display.
namespace WatchRun {

int run(const CommandLine::Request &request, int &argc, char **argv);

} // namespace WatchRun
