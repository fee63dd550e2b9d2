// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CommandLineDesktop.h"

#include "DesktopNotifications.h"
#include "EngineStartup.h"
#include "LookupParts.h"

#include <QGuiApplication>

// Fills in the three hooks the command line needs for desktop work; nothing in them runs until
// they are called. The page engine hook returns an empty maker when the lookup gives no engine
// factory, and otherwise a maker that keeps its own copy of the lookup parts.
DesktopParts commandLineDesktopParts()
{
    DesktopParts parts;
    parts.headlessApplication = [](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {
        EngineStartup::beforeHeadlessApplication();
        return std::make_unique<QGuiApplication>(argc, argv);
    };
    parts.pageEngines = [](const LookupParts &lookup, QString *error) -> CityLookups::EngineMaker {
        if (!lookup.engineFactory(error))
            return {};
        return [lookup](BrowserEngine::Events events) {
            return lookup.engine(QCoreApplication::instance(), std::move(events), true);
        };
    };
    parts.notifier = &DesktopNotifications::watchNotifier;
    return parts;
}
