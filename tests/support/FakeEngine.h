// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BrowserEngine.h"
#include "SecondSource.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Engines and second sources that answer from a script, for the decisions around them: each
// navigation or fetch ends the scripted way after the scripted delay, unless it is overtaken.
struct Scripted
{
    int delayMs = 0;
};

class FakeEngine : public BrowserEngine
{
public:
    struct End : Scripted
    {
        NavigationEnd end;
    };
    using Script = std::function<End(const QUrl &)>;

    FakeEngine(Events events, Script script)
        : m_events(std::move(events))
        , m_script(std::move(script))
    { }

    void setSilent(bool) override { }
    void setSearchHost(const QString &) override { }
    void setTimeLimit(std::chrono::milliseconds) override { }
    void stop() override { ++m_navigation; }
    void navigate(const QUrl &address) override
    {
        const quint64 navigation = ++m_navigation;
        m_location = address;
        const End scripted = m_script(address);
        QTimer::singleShot(scripted.delayMs, &m_timers, [this, navigation, scripted] {
            if (navigation == m_navigation)
                m_events.ended(scripted.end);
        });
    }
    QUrl location() const override { return m_location; }

private:
    Events m_events;
    Script m_script;
    quint64 m_navigation = 0;
    QUrl m_location;
    QObject m_timers; // its timers go with the engine
};

class FakeSecondSource : public SecondSource
{
public:
    struct Answer : Scripted
    {
        LookupResult result;
    };
    using Script = std::function<Answer(const QString &city)>;

    explicit FakeSecondSource(Script script)
        : m_script(std::move(script))
    { }

    void fetch(const QString &city, std::function<void(const LookupResult &)> done) override
    {
        const quint64 fetch = ++m_fetch;
        const Answer scripted = m_script(city);
        QTimer::singleShot(scripted.delayMs, &m_timers, [this, fetch, scripted, done] {
            if (fetch == m_fetch)
                done(scripted.result);
        });
    }
    void abandon() override { ++m_fetch; }

private:
    Script m_script;
    quint64 m_fetch = 0;
    QObject m_timers;
};
