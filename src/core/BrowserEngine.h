// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// What the window's hidden browser needs of a web engine. The engine lives in a plugin that is
// loaded after the window has painted, so the program itself never links it; this header is
// all the two sides share. Plain callbacks, not signals: the plugin carries its own copy of
// this library, and a copy's meta-objects are not the program's.
class BrowserEngine
{
public:
    struct Events
    {
        // A navigation has ended, with or without a document of its own; bodyText() now holds
        // what it shows. Called once for every navigate() that is not overtaken by a newer one.
        std::function<void()> completed;
        // A page asks for a window of its own; returning true refuses it.
        std::function<bool()> newWindow;
    };

    virtual ~BrowserEngine() = default;

    // Whether pages may show anything to the user (dialogs of their own).
    virtual void setSilent(bool silent) = 0;
    // The one host (host or host:port) the main frame may load pages from.
    virtual void setSearchHost(const QString &host) = 0;
    // Abandons any load in progress.
    virtual void stop() = 0;
    // Starts loading the address and returns at once.
    virtual void navigate(const QUrl &address) = 0;
    // The inner text of the document the last completed navigation loaded; empty when it
    // loaded none, or its document has no body.
    virtual QString bodyText() const = 0;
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

#define BrowserEngineFactory_iid "com.example.lumora.BrowserEngineFactory/1"
Q_DECLARE_INTERFACE(BrowserEngineFactory, BrowserEngineFactory_iid)
