// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CommandLine.h"
#include "DesktopPart.h"
#include "DisplayCheck.h"

int main(int argc, char *argv[])
{
    // Read before Qt starts: help, version, usage errors and lookups need no display.
    const CommandLine::Request request = CommandLine::parse(CommandLine::arguments(argc, argv));
    // The window needs a display; without one the user is told how to look a city up instead.
    if (request.action == CommandLine::Request::Action::Window && !DisplayCheck::windowCanOpen())
        return CommandLine::refuseWindowWithoutDisplay();
    // The window, the tray, the search page and the notifications are the desktop part's.
    if (request.needsDesktop())
        return DesktopPart::run(argc, argv);
    return CommandLine::run(request, argc, argv);
}
