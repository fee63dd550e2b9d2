// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CommandLine.h"

// `lumora --watch`: each round's lines (or records) printed in the order given (WatchRounds),
// until a termination signal ends it (130 for Ctrl+C, 143 for SIGTERM). It needs no display.
namespace WatchRun {

int run(const CommandLine::Request &request, int &argc, char **argv);
// The same in the application object that is already there.
int watch(const CommandLine::Request &request);

} // namespace WatchRun
