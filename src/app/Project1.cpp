// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Application.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "FontConfigPreload.h"
#include "ProgramMessages.h"
#include "Startup.h"
#include "TrayRun.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    // Read before Qt starts: help, version, usage errors and lookups need no display.
    const CommandLine::Request request = CommandLine::parse(CommandLine::arguments(argc, argv));
    if (request.action == CommandLine::Request::Action::Tray)
        return TrayRun::run(request, argc, argv);
    if (request.action != CommandLine::Request::Action::Window)
        return CommandLine::run(request, argc, argv);
    // The window needs a display; without one the user is told how to look a city up instead.
    if (!DisplayCheck::windowCanOpen())
        return CommandLine::refuseWindowWithoutDisplay();

    // Started from a terminal, the window writes nothing there but its own categories.
    ProgramMessages::keepOnlyOwn();
    FontConfigPreload fonts;
    Application app(argc, argv);
    setUpApplication(app);
    app.quitOnTerminationSignals();

    fonts.wait();
    TForm1 Form1;
    Form1.setSettings(request.settings());
    Form1.show();
    return app.exec();
}
