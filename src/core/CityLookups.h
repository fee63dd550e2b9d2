// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BrowserEngine.h"
#include "LookupResult.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>

// One city's lookup, as the window and the command line both make it: the city's name as it is
// searched for and names the line, and the search address the browser loads for it.
struct CityLookup
{
    QString city;
    QUrl address;

    // The lookup for a city as the user typed it; none when the name is only white space.
    static std::optional<CityLookup> of(const QString &searchHost, QStringView typed);
    // What the lookup gave, once its navigation has ended.
    LookupResult resultOf(const NavigationEnd &end) const { return LookupResult::evaluate(city, end); }
};

// Several lookups at once, each on an engine of its own, at most `maxPages` at a time: a city's
// engine takes the next city waiting when its lookup ends. The results come out in the order of
// the lookups, whichever ends first.
class CityLookups : public QObject
{
public:
    using EngineMaker = std::function<std::unique_ptr<BrowserEngine>(BrowserEngine::Events)>;

    // Never more than four pages at once: more mostly cost memory.
    static constexpr int MaxPages = 4;
    // How many pages to load at once here: one per processor core, two to four. A page's load
    // is mostly the renderer's work (parsing, scripts, layout), so pages beyond the cores only
    // wait for each other, and each costs a renderer process to start.
    static int pagesForThisMachine();

    CityLookups(EngineMaker makeEngine, QString searchHost, int maxPages = pagesForThisMachine(),
        std::chrono::milliseconds timeLimit = LookupResult::TimeLimit);
    ~CityLookups() override;

    // Starts the lookups; `result` hears of each in turn, `done` once after the last. Both are
    // called from the event loop, never from within start().
    void start(const QList<CityLookup> &lookups, std::function<void(const LookupResult &)> result,
        std::function<void()> done);
    // Ends every lookup still under way and lets its engine go.
    void abandon();

private:
    struct Page
    {
        std::unique_ptr<BrowserEngine> engine;
        qsizetype lookup = -1;
    };

    void startNext(Page &page);
    void onEnded(Page &page, const NavigationEnd &end);
    void deliverLater();
    void deliver();

    EngineMaker m_makeEngine;
    QString m_searchHost;
    int m_maxPages;
    std::chrono::milliseconds m_timeLimit;
    QList<CityLookup> m_lookups;
    QList<std::optional<LookupResult>> m_results;
    qsizetype m_next = 0; // the next lookup to start
    qsizetype m_delivered = 0; // how many results have been passed on, in order
    quint64 m_run = 0; // numbers the runs: a queued call for an abandoned one does nothing
    bool m_deliveryQueued = false;
    std::list<Page> m_pages;
    std::function<void(const LookupResult &)> m_result;
    std::function<void()> m_done;
};
