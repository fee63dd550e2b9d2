// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// Whether the window has a display to open on, judged from the environment before any platform
// plugin loads: Qt's X11 and Wayland plugins end the program with a note in English when they
// find no display (as over ssh or from cron).
namespace DisplayCheck {

// True when DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names a platform that needs
// neither (offscreen, vnc, eglfs, linuxfb …).
bool windowCanOpen();

} // namespace DisplayCheck
