// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CityLookups.h"

#include "CityName.h"
#include "LinkAddresses.h"

#include <QThread>
#include <QTimer>

std::optional<CityLookup> CityLookup::of(const QString &searchHost, QStringView typed)
{
    const QString city = CityName::fromBoxText(typed);
    if (city.isEmpty())
        return std::nullopt;
    return CityLookup{city, LinkAddresses::search(searchHost, city)};
}

int CityLookups::pagesForThisMachine()
{
    return qBound(2, QThread::idealThreadCount(), MaxPages);
}

CityLookups::CityLookups(
    EngineMaker makeEngine, QString searchHost, int maxPages, std::chrono::milliseconds timeLimit)
    : m_makeEngine(std::move(makeEngine))
    , m_searchHost(std::move(searchHost))
    , m_maxPages(qMax(1, maxPages))
    , m_timeLimit(timeLimit)
{ }

CityLookups::~CityLookups()
{
    abandon();
}

void CityLookups::start(const QList<CityLookup> &lookups, std::function<void(const LookupResult &)> result,
    std::function<void()> done)
{
    abandon();
    m_lookups = lookups;
    m_results = QList<std::optional<LookupResult>>(lookups.size());
    m_next = 0;
    m_delivered = 0;
    m_result = std::move(result);
    m_done = std::move(done);
    const qsizetype pages = qMin<qsizetype>(m_maxPages, lookups.size());
    for (qsizetype i = 0; i < pages; ++i) {
        Page &page = m_pages.emplace_back();
        BrowserEngine::Events events;
        events.ended = [this, &page](const NavigationEnd &end) { onEnded(page, end); };
        // Nobody sees the page: a window of its own would only load more.
        events.allowNewWindow = [] { return false; };
        page.engine = m_makeEngine(std::move(events));
        page.engine->setSilent(true);
        page.engine->setSearchHost(m_searchHost);
        page.engine->setTimeLimit(m_timeLimit);
    }
    // Started from the event loop, so that nothing is reported before start() returns.
    QTimer::singleShot(0, this, [this, run = m_run] {
        if (run != m_run)
            return;
        for (Page &page : m_pages)
            startNext(page);
        deliverLater();
    });
}

void CityLookups::abandon()
{
    ++m_run;
    m_deliveryQueued = false;
    for (Page &page : m_pages)
        page.engine->stop();
    m_pages.clear();
    m_lookups.clear();
    m_results.clear();
    m_next = m_delivered = 0;
}

void CityLookups::startNext(Page &page)
{
    if (m_next >= m_lookups.size()) {
        page.lookup = -1;
        return;
    }
    page.lookup = m_next++;
    page.engine->navigate(m_lookups.at(page.lookup).address);
}

void CityLookups::onEnded(Page &page, const NavigationEnd &end)
{
    if (page.lookup < 0)
        return;
    m_results[page.lookup] = m_lookups.at(page.lookup).resultOf(end);
    startNext(page);
    deliverLater();
}

void CityLookups::deliverLater()
{
    // Passed on from the event loop, not from within the engine's report: the handlers may end
    // the whole run.
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QTimer::singleShot(0, this, [this, run = m_run] {
        if (run != m_run)
            return;
        m_deliveryQueued = false;
        deliver();
    });
}

void CityLookups::deliver()
{
    const quint64 run = m_run;
    if (m_lookups.isEmpty())
        return;
    while (run == m_run && m_delivered < m_results.size() && m_results.at(m_delivered)) {
        const LookupResult result = *m_results.at(m_delivered++);
        if (m_result)
            m_result(result);
    }
    if (run == m_run && m_delivered == m_results.size() && m_done)
        m_done();
}
