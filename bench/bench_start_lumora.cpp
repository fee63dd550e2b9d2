// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// Start-up of the real window: main() as the program has it, plus a watch for the window's
// first paint. Prints the monotonic time once that paint is finished, with the number of
// processes the program has started by then (the browser engine's helpers), and exits.
//
// With --engine-first the browser engine (its plugin, and with it Qt WebEngine) is loaded and
// started before the window is shown, to show what loading it after the first paint saves.
#include "Application.h"
#include "BenchClock.h"
#include "FirstPaint.h"
#include "FontConfigPreload.h"
#include "PluginLoader.h"
#include "ProcessTree.h"
#include "Startup.h"
#include "Unit1.h"

#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Everything before this point is loading the program and its libraries.
    std::printf("main %lld\n", monotonicNs());
    const bool engineFirst = argc > 1 && std::strcmp(argv[1], "--engine-first") == 0;

    FontConfigPreload fonts; // as the program starts
    Application app(argc, argv);
    std::printf("app %lld\n", monotonicNs());
    setUpApplication(app);
    app.quitOnTerminationSignals();
    std::printf("setup %lld\n", monotonicNs());

    fonts.wait();
    // The driver is not beside the engine plugin, as the program is.
    TForm1 Form1(PluginLoader::lookingFirstIn(QStringLiteral(LUMORA_ENGINE_BUILD_DIR)));
    std::printf("window %lld\n", monotonicNs());
    FirstPaint first(
        [] { return qint64(ProcessTree::members(QCoreApplication::applicationPid()).size() - 1); });
    Form1.installEventFilter(&first);
    if (engineFirst)
        Form1.WebBrowser1->warmUp();
    Form1.show();
    return app.exec();
}
