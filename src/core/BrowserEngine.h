// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "NavigationEnd.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// What the hidden browser needs of a web engine. The engine lives in a plugin that is loaded
// when first needed, so the program itself never links it; this header is all the two sides
// share. Plain callbacks, not signals: the plugin carries its own copy of this library, and a
// copy's meta-objects are not the program's.
//
// The contract: every navigate() ends exactly once, with the NavigationEnd that says how, unless
// stop() or a newer navigate() overtakes it first; an overtaken navigation ends never. Only the
// navigation's own document (the address asked for or where the search host redirected it) can
// end it as a Document. A navigation still under way when the time limit passes is stopped and
// read as it stands if its own document is there, and otherwise ends as TimedOut.
class BrowserEngine
{
public:
    struct Events
    {
        // The current navigation has ended. The handler may start the next one at once.
        std::function<void(const NavigationEnd &)> ended;
        // A page asks for a window of its own; returning true refuses it.
        std::function<bool()> newWindow;
    };

    virtual ~BrowserEngine() = default;

    // Whether pages may show anything to the user (dialogs of their own).
    virtual void setSilent(bool silent) = 0;
    // The one host (host or host:port) the main frame may load pages from.
    virtual void setSearchHost(const QString &host) = 0;
    // How long a navigation may take before it is stopped (LookupResult::TimeLimit by default).
    virtual void setTimeLimit(std::chrono::milliseconds limit) = 0;
    // Abandons any load in progress; the navigation under way ends never.
    virtual void stop() = 0;
    // Starts loading the address and returns at once.
    virtual void navigate(const QUrl &address) = 0;
    // The address of the document the page shows.
    virtual QUrl location() const = 0;
};

// The plugin's entry point: makes engines. `owner` becomes the parent of the engine's objects.
class BrowserEngineFactory
{
public:
    virtual ~BrowserEngineFactory() = default;
    virtual std::unique_ptr<BrowserEngine> create(QObject *owner, BrowserEngine::Events events) = 0;
};

#define BrowserEngineFactory_iid "com.example.lumora.BrowserEngineFactory/2"
Q_DECLARE_INTERFACE(BrowserEngineFactory, BrowserEngineFactory_iid)
