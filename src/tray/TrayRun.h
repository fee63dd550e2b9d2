// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CommandLine.h"

// `lumora --tray 北京`: the city's reading in the desktop's tray (ReadingTray) until 退出 or a
// termination signal. Without a tray (no display, or no tray host when the first icon is made,
// which Qt decides once for the process) it says so and ends, unless `--notify` was given: then
// it is a notifying watch in the terminal.
namespace TrayRun {

int run(const CommandLine::Request &request, int &argc, char **argv);

} // namespace TrayRun
