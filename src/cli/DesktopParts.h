// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CityLookups.h"
#include "WatchRounds.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

struct LookupParts;
class QObject;

// What a command-line run needs beyond Qt Core: the search page's engines, which want a GUI
// application object, and the desktop's notifications over D-Bus. The program's desktop part (a
// module with Qt GUI, Widgets and D-Bus, see src/program) hands them in; the program itself runs
// without them every request that needs none of them (CommandLine::Request::needsDesktop).
struct DesktopParts
{
    // The application object of a lookup run that asks the search page: a GUI one, without a
    // display.
    std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)> headlessApplication;
    // The maker of the search page's engines (silent pages, children of the application object);
    // an empty one with the user's sentence in `error` when the engine plugin cannot be loaded.
    std::function<CityLookups::EngineMaker(const LookupParts &parts, QString *error)> pageEngines;
    // A watch's notifier, owned by `owner`.
    std::function<WatchRounds::Notifier(QObject *owner)> notifier;
};
