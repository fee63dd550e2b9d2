// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Application.h"
#include "CommandLine.h"
#include "CommandLineDesktop.h"
#include "DesktopPart.h"
#include "FontConfigPreload.h"
#include "ProgramMessages.h"
#include "Startup.h"
#include "TrayRun.h"
#include "Unit1.h"

#include <QtGlobal>

#include <type_traits>

// The desktop part's main: the program loads it (DesktopPart) with the arguments it was given,
// for the runs that need Qt GUI or D-Bus.
extern "C" Q_DECL_EXPORT int lumora_desktop_main(int argc, char *argv[])
{
    static_assert(std::is_same_v<decltype(&lumora_desktop_main), DesktopPart::Entry>);
    const CommandLine::Request request = CommandLine::parse(CommandLine::arguments(argc, argv));
    if (request.action == CommandLine::Request::Action::Tray)
        return TrayRun::run(request, argc, argv);
    if (request.action != CommandLine::Request::Action::Window)
        return CommandLine::run(request, argc, argv, commandLineDesktopParts());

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
