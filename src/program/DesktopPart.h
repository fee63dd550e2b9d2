// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// The program's desktop part (DesktopMain.cpp): the window, the tray, a lookup that asks the
// search page and a watch that notifies, in a module with Qt GUI, Widgets and D-Bus that lies
// with the plugins. The program loads it only for those runs, so that the rest starts as a Qt
// Core program.
namespace DesktopPart {

// The name of its one entry point: the desktop part's main.
inline constexpr char EntryPoint[] = "lumora_desktop_main";
using Entry = int (*)(int argc, char **argv);

// Loads the desktop part and runs the program's arguments in it; returns its exit status, or 1
// with the reason on stderr when it cannot be loaded.
int run(int argc, char **argv);

} // namespace DesktopPart
