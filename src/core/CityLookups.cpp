// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CityLookups.h"

#include "CityName.h"
#include "EventLoopDelivery.h"
#include "LinkAddresses.h"
#include "Sentences.h"

#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

// Runs a queue of city lookups over a small pool of pages and hands the results on in queue order.
// startNext() gives a page the next index, the sources the settings allow are asked, and
// finishLookup() stores the result in the slot of that index before the page takes another.
// deliver() walks the slots from the front and stops at the first empty one, so a fast page never
// overtakes a slow one. m_run ties queued calls to their run: start() and abandon() raise it, and
// whatever was queued before then does nothing.
std::optional<CityLookup> CityLookup::of(const QString &searchHost, QStringView typed)
{
    // Cleaned before it is judged, so that white space alone counts as empty and the length is
    // that of the name really searched for.
    const QString city = CityName::fromBoxText(typed);
    if (CityName::judge(city) != CityName::Verdict::Fits)
        return std::nullopt;
    return CityLookup{city, LinkAddresses::search(searchHost, city)};
}

int CityLookups::pagesForThisMachine()
{
    // One core gives 2, three give 3, sixteen give 4.
    return qBound(2, QThread::idealThreadCount(), MaxPages);
}

// At least one page is allowed: with none, start() would have no page to run a lookup on and the
// run would never end.
CityLookups::CityLookups(
    EngineMaker makeEngine, SecondSourceMaker makeSecondSource, LookupSettings settings, int maxPages)
    : m_makeEngine(std::move(makeEngine))
    , m_makeSecondSource(std::move(makeSecondSource))
    , m_settings(std::move(settings))
    , m_maxPages(qMax(1, maxPages))
{ }

CityLookups::~CityLookups()
{
    abandon();
    // The engines' handlers hold their pages: the engines go first.
    for (Page &page : m_pages)
        page.engine.reset();
}

void CityLookups::setSettings(const LookupSettings &settings)
{
    m_settings = settings;
    for (Page &page : m_pages) {
        // A second source is made anew for the new settings when next asked.
        if (page.state != Page::State::SecondSource)
            page.secondSource.reset();
        // A page without an engine needs nothing here: engineOf() applies m_settings when it makes
        // one.
        if (!page.engine)
            continue;
        page.engine->setSearchHost(m_settings.searchHost);
        page.engine->setTimeLimit(m_settings.searchTimeLimit);
    }
}

void CityLookups::start(const QList<CityLookup> &lookups, std::function<void(const LookupResult &)> result,
    std::function<void()> done)
{
    abandon();
    m_lookups = lookups;
    // One empty slot per lookup; a slot stays empty until its lookup ends, which is what deliver()
    // waits for.
    m_results = QList<std::optional<LookupResult>>(lookups.size());
    m_result = std::move(result);
    m_done = std::move(done);
    // Pages of earlier runs are kept and count here: three lookups with a limit of four need three
    // pages, and only the missing ones are added.
    while (m_pages.size() < size_t(qMin<qsizetype>(m_maxPages, lookups.size())))
        addPage();
    // Started from the event loop, so that nothing is reported before start() returns.
    deliverUnlessSuperseded(this, m_run, [this] {
        // A page that finds nobody to ask ends its lookup at once and takes the next, so the first
        // page may use up the whole queue here; the others then go idle.
        for (Page &page : m_pages)
            startNext(page);
        deliverLater();
    });
}

void CityLookups::abandon()
{
    ++m_run;
    // The delivery queued for the old run will no longer run its body, so it cannot lower this
    // flag. Left up, it would make deliverLater() return early for the whole next run.
    m_deliveryQueued = false;
    for (Page &page : m_pages) {
        if (page.state == Page::State::SearchPage)
            page.engine->stop();
        else if (page.state == Page::State::SecondSource)
            page.secondSource->abandon();
        // From here on a late report from the engine or the second source fails the state test and
        // is dropped.
        page.state = Page::State::Idle;
        page.lookup = -1;
    }
    m_lookups.clear();
    m_results.clear();
    m_next = m_delivered = 0;
}

CityLookups::Page &CityLookups::addPage()
{
    return m_pages.emplace_back();
}

BrowserEngine *CityLookups::engine()
{
    // May be called before any start(); the page made here is then the first one that start()
    // uses.
    if (m_pages.empty())
        addPage();
    return engineOf(m_pages.front());
}

BrowserEngine *CityLookups::engineOf(Page &page)
{
    if (page.engine)
        return page.engine.get();
    BrowserEngine::Events events;
    // The engine also loads pages that belong to no lookup, through engine(). Their end finds the
    // page idle and is ignored.
    events.ended = [this, &page](const NavigationEnd &end) {
        if (page.state == Page::State::SearchPage)
            onSearchEnded(page, end);
    };
    // Nobody sees the page: a window of its own would only load more.
    events.allowNewWindow = [] { return false; };
    page.engine = m_makeEngine(std::move(events));
    // No engine is remembered as such, so the next call asks the maker again.
    if (!page.engine)
        return nullptr;
    page.engine->setSearchHost(m_settings.searchHost);
    page.engine->setTimeLimit(m_settings.searchTimeLimit);
    return page.engine.get();
}

void CityLookups::startNext(Page &page)
{
    if (m_next >= m_lookups.size()) {
        page.state = Page::State::Idle;
        page.lookup = -1;
        return;
    }
    page.lookup = m_next++;
    if (!m_settings.asksSearchPage()) {
        askSecondSource(page);
        return;
    }
    BrowserEngine *engine = engineOf(page);
    if (!engine) {
        // Whoever made the lookups has said why there is no engine; the lookup ends unread.
        LookupResult result;
        result.city = m_lookups.at(page.lookup).city;
        result.outcome = LookupResult::Outcome::Unreachable;
        result.message = Sentences::engineMissing();
        finishLookup(page, std::move(result));
        return;
    }
    // Set before navigate(), so that an end reported from within that call would still pass the
    // handler's state test.
    page.state = Page::State::SearchPage;
    engine->navigate(m_lookups.at(page.lookup).address);
}

void CityLookups::onSearchEnded(Page &page, const NavigationEnd &end)
{
    const CityLookup &lookup = m_lookups.at(page.lookup);
    LookupResult result = LookupResult::evaluate(lookup.city, end);
    result.searchAddress = lookup.address;
    // Only a reading ends the lookup here when a second source is allowed; a passage without a
    // figure goes on to it like any failure.
    if (result.outcome == LookupResult::Outcome::Reading || !m_settings.asksSecondSource()) {
        finishLookup(page, std::move(result));
        return;
    }
    page.searchResult = std::move(result);
    askSecondSource(page);
}

void CityLookups::askSecondSource(Page &page)
{
    if (!page.secondSource && m_makeSecondSource)
        page.secondSource = m_makeSecondSource(m_settings);
    if (!page.secondSource) {
        // With no source to ask, the lookup ends at once by the same path as a real answer, with
        // the sentence that says why.
        LookupResult none;
        none.city = m_lookups.at(page.lookup).city;
        none.message = Sentences::noSecondSource();
        finishWithSecondSource(page, none);
        return;
    }
    page.state = Page::State::SecondSource;
    page.secondSource->fetch(m_lookups.at(page.lookup).city,
        [this, &page](const LookupResult &answer) { onSecondSourceAnswered(page, answer); });
}

void CityLookups::onSecondSourceAnswered(Page &page, const LookupResult &answer)
{
    // An answer after abandon() must stop here: page.lookup is then -1 and names no slot.
    if (page.state != Page::State::SecondSource)
        return;
    finishWithSecondSource(page, answer);
}

void CityLookups::finishWithSecondSource(Page &page, const LookupResult &answer)
{
    // Without a search page there is no result to merge and no reason to give, so a reading's
    // sentence is built with an empty reason and a failure keeps its own.
    if (!m_settings.asksSearchPage()) {
        LookupResult result = answer;
        if (result.outcome == LookupResult::Outcome::Reading)
            result.message = LookupResult::modelReadingMessage(result, {});
        finishLookup(page, std::move(result));
        return;
    }
    finishLookup(page, LookupResult::withSecondSource(page.searchResult, answer));
}

void CityLookups::finishLookup(Page &page, LookupResult result)
{
    // Stored before startNext(), which overwrites page.lookup.
    m_results[page.lookup] = std::move(result);
    page.searchResult = {};
    startNext(page);
    deliverLater();
}

void CityLookups::deliverLater()
{
    // Passed on from the event loop, not from within the engine's report: the handlers may end
    // the whole run.
    if (m_deliveryQueued)
        return;
    // Lookups that end before the event loop comes round share one queued call, since deliver()
    // passes on every result that is ready.
    m_deliveryQueued = true;
    deliverUnlessSuperseded(this, m_run, [this] {
        // Lowered before deliver(), so that a lookup ending while the handlers run can queue
        // another delivery.
        m_deliveryQueued = false;
        deliver();
    });
}

void CityLookups::deliver()
{
    const quint64 run = m_run;
    if (m_lookups.isEmpty())
        return;
    // With slots 0 and 2 filled and 1 empty, only 0 goes out; once 1 is filled, 1 and 2 go
    // together. The run is compared each time because a handler may call start() or abandon(),
    // which replace these lists.
    while (run == m_run && m_delivered < m_results.size() && m_results.at(m_delivered)) {
        // Copied and counted before the handler is called, as the handler may clear m_results.
        const LookupResult result = *m_results.at(m_delivered++);
        if (m_result)
            m_result(result);
    }
    if (run == m_run && m_delivered == m_results.size()) {
        // The run is over: a handler that asks whether lookups are running hears no.
        const auto done = std::move(m_done);
        // Cleared before done() is called, so that a run started from within it is not wiped
        // afterwards.
        m_lookups.clear();
        m_results.clear();
        m_next = m_delivered = 0;
        if (done)
            done();
    }
}
