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
// navigation's own documents can end it as a Document: the address asked for, where the search
// host redirected it, and where its page sent itself on the search host (a script, a refresh
// tag), at most a few times over. It ends at the first such document with an air-quality reading,
// or once the last one has settled. A navigation that the search site sends to a robot check ends
// as Blocked. A navigation still under way when the time limit passes is stopped and ends as
// TimedOut, with the text of its own document as it stands if that is there.
//
// Before the plugin loads, the process must be ready for Qt WebEngine, as src/app/EngineStartup.h
// does it (PluginLoader::engine calls it just before loading): a QGuiApplication; the global shared GL
// context, which Qt WebEngine looks for as its library loads (the program provides one, without
// a GL driver); the program's Chromium flags in QTWEBENGINE_CHROMIUM_FLAGS, the sandbox decision
// among them; the engine's start-up log filtered and its notice about a missing graphics backend
// dropped. create() changes nothing for the whole process beyond what Qt WebEngine itself starts
// (its profile, its helper processes).
class BrowserEngine
{
public:
    struct Events
    {
        // The current navigation has ended. The handler may start the next one at once.
        std::function<void(const NavigationEnd &)> ended;
        // A page asks for a window of its own; returning true allows it. Without a handler every
        // window is refused.
        std::function<bool()> allowNewWindow;
    };

    virtual ~BrowserEngine() = default;

    // Whether pages may show anything to the user (dialogs of their own).
    virtual void setSilent(bool silent) = 0;
    // The one host (host or host:port) the main frame may load pages from.
    virtual void setSearchHost(const QString &host) = 0;
    // How long a navigation may take before it is stopped. Set it before the first navigate():
    // the engine has no limit of its own, and a navigation under a limit of 0 ends at once.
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

#define BrowserEngineFactory_iid "com.example.lumora.BrowserEngineFactory/3"
Q_DECLARE_INTERFACE(BrowserEngineFactory, BrowserEngineFactory_iid)
