// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BrowserEngine.h"
#include "LookupResult.h"
#include "LookupSettings.h"
#include "SecondSource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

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

    // The lookup for a city as the user typed it; none when the name is only white space or too
    // long (CityName::judge).
    static std::optional<CityLookup> of(const QString &searchHost, QStringView typed);
};

// The one owner of a lookup's life: city → sources in order → one LookupResult. The window runs
// one lookup at a time (a new one replaces it), the command line several at once.
//
// Each lookup runs on a page of its own, at most `maxPages` at a time: the search page in the
// page's engine, then, when that gives no reading and the settings allow, the second source. A
// page takes the next city waiting when its lookup ends. The results come out in the order of
// the lookups, whichever ends first. Engines and second sources are made when a lookup first
// needs them and kept for the next run: a page's renderer is not started again for every lookup.
class CityLookups : public QObject
{
public:
    // Makes an engine; nullptr when there is none (the plugin could not be loaded).
    using EngineMaker = std::function<std::unique_ptr<BrowserEngine>(BrowserEngine::Events)>;
    // Makes the second source for the settings; nullptr when there is none.
    using SecondSourceMaker = std::function<std::unique_ptr<SecondSource>(const LookupSettings &)>;

    // Never more than four pages at once: more mostly cost memory.
    static constexpr int MaxPages = 4;
    // How many pages to load at once here: one per processor core, two to four. A page's load
    // is mostly the renderer's work (parsing, scripts, layout), so pages beyond the cores only
    // wait for each other, and each costs a renderer process to start.
    static int pagesForThisMachine();

    CityLookups(EngineMaker makeEngine, SecondSourceMaker makeSecondSource, LookupSettings settings,
        int maxPages = pagesForThisMachine());
    ~CityLookups() override;

    const LookupSettings &settings() const { return m_settings; }
    // For the next lookups; those under way keep what they started with.
    void setSettings(const LookupSettings &settings);

    // Starts the lookups in place of any under way; `result` hears of each in turn, `done` once
    // after the last. Both are called from the event loop, never from within start().
    void start(const QList<CityLookup> &lookups, std::function<void(const LookupResult &)> result,
        std::function<void()> done = {});
    // Ends every lookup still under way; none of them is reported.
    void abandon();
    bool isRunning() const { return !m_lookups.isEmpty(); }

    // The first page's engine, made if need be; nullptr when no engine can be made. The window's
    // browser loads it early and parks it on an empty page between lookups.
    BrowserEngine *engine();
    // The first page's engine if it has been made, else nullptr.
    BrowserEngine *madeEngine() const { return m_pages.empty() ? nullptr : m_pages.front().engine.get(); }

private:
    struct Page
    {
        enum class State {
            Idle, // no lookup on this page
            SearchPage, // the lookup waits for the search page
            SecondSource, // the lookup waits for the second source
        };
        State state = State::Idle;
        qsizetype lookup = -1;
        // The search page's result while the second source is asked.
        LookupResult searchResult;
        std::unique_ptr<BrowserEngine> engine;
        std::unique_ptr<SecondSource> secondSource;
    };

    Page &addPage();
    BrowserEngine *engineOf(Page &page);
    void startNext(Page &page);
    void askSecondSource(Page &page);
    void onSearchEnded(Page &page, const NavigationEnd &end);
    void onSecondSourceAnswered(Page &page, const LookupResult &answer);
    void finishWithSecondSource(Page &page, const LookupResult &answer);
    void finishLookup(Page &page, LookupResult result);
    void deliverLater();
    void deliver();

    EngineMaker m_makeEngine;
    SecondSourceMaker m_makeSecondSource;
    LookupSettings m_settings;
    int m_maxPages;
    QList<CityLookup> m_lookups;
    QList<std::optional<LookupResult>> m_results;
    qsizetype m_next = 0; // the next lookup to start
    qsizetype m_delivered = 0; // how many results have been passed on, in order
    quint64 m_run = 0; // numbers the runs: a queued call for an abandoned one does nothing
    bool m_deliveryQueued = false;
    std::list<Page> m_pages; // a list: each engine's handler holds its page's address
    std::function<void(const LookupResult &)> m_result;
    std::function<void()> m_done;
};
