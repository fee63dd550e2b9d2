// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "TrayRun.h"

#include "Application.h"
#include "DesktopNotifications.h"
#include "DisplayCheck.h"
#include "ReadingTray.h"
#include "Startup.h"
#include "TerminationSignals.h"
#include "WatchPrinter.h"
#include "WatchRun.h"
#include "WatchSentences.h"

#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

namespace TrayRun {

namespace {

// Without a tray: a notifying watch when one was asked for, else the one line that says why.
int withoutTray(const CommandLine::Request &request, const std::function<int()> &watch)
{
    if (!request.notifyLevel) {
        WatchPrinter::printProblem(WatchSentences::noTray(request.cities.constFirst()));
        return CommandLine::NoTray;
    }
    WatchPrinter::printProblem(WatchSentences::noTrayNotifying(*request.notifyLevel));
    return watch();
}

} // namespace

int run(const CommandLine::Request &request, int &argc, char **argv)
{
    if (!DisplayCheck::windowCanOpen())
        return withoutTray(request,
            [&] { return WatchRun::run(request, argc, argv, &DesktopNotifications::watchNotifier); });
    Application app(argc, argv);
    setUpApplication(app);
    QCoreApplication::setApplicationName(u"lumora"_s);
    // The trend and main windows come and go; the tray stays.
    app.setQuitOnLastWindowClosed(false);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return withoutTray(
            request, [&] { return WatchRun::watch(request, &DesktopNotifications::watchNotifier); });
    ReadingTray tray(request, [](int status) { QCoreApplication::exit(status); });
    handleTerminationSignals(&tray, [&](int signal) { tray.stop(CommandLine::SignalBase + signal); });
    tray.start();
    return app.exec();
}

} // namespace TrayRun
