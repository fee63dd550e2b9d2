// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "NavigationMachine.h"

#include "ChromiumNetError.h"
#include "Overloaded.h"

using namespace Qt::StringLiterals;

namespace {

quint32 bit(NavigationMachine::Timer timer)
{
    return 1u << int(timer);
}

} // namespace

QList<NavigationMachine::Action> NavigationMachine::handle(const Event &event)
{
    m_actions.clear();
    std::visit(Overloaded{
                   [this](const Navigate &e) { onNavigate(e); },
                   [this](const Stop &) { onStop(); },
                   [this](const LoadReport &e) { onLoadReport(e); },
                   [this](const Progress &) { noteActivity(); },
                   [this](const UrlChanged &) { onUrlChanged(); },
                   [this](const NavigationRequest &e) { onNavigationRequest(e); },
                   [this](const MarkAnswer &e) { onMarkAnswer(e); },
                   [this](const DocumentAnswer &e) { onDocumentAnswer(e); },
                   [this](const TimerFired &e) { onTimer(e); },
                   [this](const RendererGone &) { onRendererGone(); },
               },
        event);
    return std::exchange(m_actions, {});
}

bool NavigationMachine::active() const
{
    return m_state != State::Idle && m_state != State::Ended;
}

void NavigationMachine::arm(Timer timer, std::chrono::milliseconds after)
{
    m_armed |= bit(timer);
    m_actions.append(Arm{timer, after});
}

void NavigationMachine::cancel(Timer timer)
{
    if (!(m_armed & bit(timer)))
        return;
    m_armed &= ~bit(timer);
    m_actions.append(Cancel{timer});
}

void NavigationMachine::cancelAll()
{
    for (const Timer timer : AllTimers)
        cancel(timer);
}

void NavigationMachine::onNavigate(const Navigate &event)
{
    cancelAll();
    m_navigationFirstTicket = m_lastTicket + 1;
    bool pageLoading = event.pageLoading;
    // A renderer keeps much of the memory a very large page took until it goes. After such a
    // page the next navigation gets a new page, and with it a new renderer.
    if (m_health.condition() == PageHealth::Condition::Heavy) {
        m_actions.append(RenewPage{});
        m_health.renewed(m_navigationFirstTicket);
        m_lastAnsweredLook = m_lastLook;
        pageLoading = false;
    }
    m_address = event.address;
    m_chain = {event.address};
    m_hops = 0;
    m_reports = {};
    m_read.reset();
    m_pace = WatchPace::Fast;
    // Whatever the page shows now is not this navigation's. The mark is asked for before the
    // load, so it reaches the renderer long before the new document can. Its answer also tells
    // whether the renderer still answers at all.
    if (m_health.navigationBegins()) {
        m_actions.append(MarkSeen{nextTicket()});
        arm(Timer::HungPage, HungPageAfter);
    }
    arm(Timer::Watch, WatchFast);
    arm(Timer::WatchSlowdown, FastWatchPeriod);
    arm(Timer::TimeLimit, m_timeLimit);
    arm(Timer::Quiet, QuietEnd);
    // The engine folds a load that starts while another is still ending into that one's reports:
    // the new load's status or error would never be told. So a load still under way is let end
    // first; the engine reports that at once when asked to stop.
    if (pageLoading) {
        m_state = State::Deferring;
        m_actions.append(StopPage{});
        arm(Timer::LoadDeferral, LoadDeferralFor);
        return;
    }
    m_state = State::Loading;
    m_actions.append(Load{m_address});
}

void NavigationMachine::onStop()
{
    cancelAll();
    m_navigationFirstTicket = m_lastTicket + 1;
    m_state = State::Idle;
    m_actions.append(StopPage{});
}

void NavigationMachine::noteActivity()
{
    if (loading() || m_state == State::Deferring)
        arm(Timer::Quiet, QuietEnd);
}

void NavigationMachine::onLoadReport(const LoadReport &report)
{
    noteActivity();
    m_health.loadReported();
    if (!active() || m_state == State::Expiring || report.status == LoadReport::Status::Started)
        return;
    if (m_state == State::Deferring) {
        // The end of the load before this navigation's: now its own can start. Not from within
        // the engine's report, though.
        arm(Timer::LoadDeferral, std::chrono::milliseconds(0));
        return;
    }
    // The end of the load the page sent itself to: its document is there, or will not come.
    if (m_state == State::Following && report.url == m_chain.constLast())
        m_state = State::Loading;
    // An end elsewhere is an abandoned load's: it says nothing about this navigation.
    if (m_chain.contains(report.url)) {
        m_reports.ended = true;
        if (report.error.domain == NavigationEnd::Error::Domain::HttpStatus) {
            m_reports.httpStatus = report.error.code;
        } else if (report.status == LoadReport::Status::Failed &&
            report.error.code != ChromiumNetError::Aborted) {
            // No complete document will come for it now.
            m_reports.error = report.error;
            m_reports.errorAddress = report.url;
            if (loading())
                m_state = State::Broken;
        }
        if (m_state == State::Settling && m_read) {
            // The report of the document read, come after it.
            if (m_reports.httpStatus)
                m_read->httpStatus = m_reports.httpStatus;
            if (m_reports.error.domain != NavigationEnd::Error::Domain::None)
                m_read->error = m_reports.error;
        }
    }
    if (m_state == State::AwaitingStatus) {
        if (m_reports.ended) {
            m_read->httpStatus = m_reports.httpStatus;
            m_read->error = m_reports.error;
            finishWithDocument(*m_read);
        }
        return;
    }
    lookAtDocument(LookPrompt::EngineReport);
}

void NavigationMachine::onUrlChanged()
{
    // A new document shows up here even when the engine reports no load for it.
    noteActivity();
    lookAtDocument(LookPrompt::EngineReport);
}

void NavigationMachine::onNavigationRequest(const NavigationRequest &request)
{
    noteActivity();
    if (request.ours)
        return;
    // A verification page is the site's answer to this navigation: the lookup is blocked. The
    // page goes there only if it is on the search host, and is never read for a reading.
    const bool underWay = documentToCome() || m_state == State::Settling;
    if (underWay && request.robotCheck) {
        if (!request.refused)
            m_actions.append(Refuse{});
        m_actions.append(StopPage{});
        finishBlocked(request.url);
        return;
    }
    if (request.refused)
        return;
    if (!underWay) {
        // A page whose navigation has ended, or not begun, goes nowhere by itself: the old
        // page must not move on while the next navigation waits for it, nor load on and on
        // once its document has been read.
        if (m_state != State::AwaitingStatus)
            m_actions.append(Refuse{});
        return;
    }
    if (m_hops >= MaxHops) {
        // A page that keeps sending itself on: the last document it showed is the navigation's.
        m_actions.append(Refuse{});
        if (m_read) {
            finishWithDocument(*m_read);
        } else {
            m_actions.append(StopPage{});
            m_reports.error = {NavigationEnd::Error::Domain::Internal, ChromiumNetError::TooManyRedirects};
            m_reports.errorAddress = request.url;
            finishWithoutDocument();
        }
        return;
    }
    followHop(request.url);
}

void NavigationMachine::followHop(const QUrl &url)
{
    // The document the page shows is not the last: the one it goes to is looked for as the
    // first was, however long it takes within the time limit.
    ++m_hops;
    m_chain.append(url);
    m_reports = {};
    if (m_state == State::Settling) {
        cancel(Timer::Settle);
        arm(Timer::Watch, m_pace == WatchPace::Fast ? WatchFast : WatchSlow);
    }
    m_state = State::Following;
    arm(Timer::Quiet, QuietEnd);
}

void NavigationMachine::onMarkAnswer(const MarkAnswer &answer)
{
    if (!m_health.isOfThisPage(answer.ticket) || answer.ticket < m_navigationFirstTicket)
        return;
    if (m_health.answered())
        cancel(Timer::HungPage);
}

void NavigationMachine::lookAtDocument(LookPrompt prompt)
{
    // A settling page is looked at when the engine reports something: a document may have come
    // that the page sent itself to without asking first.
    if (!documentToCome() && !(m_state == State::Settling && prompt == LookPrompt::EngineReport))
        return;
    // A report of the engine is looked into at once: an answer under way may have been given
    // before what was reported, and waiting for it would cost a round trip. Reading and marking
    // is one step in the renderer, so of two looks at one document only one reads it. The watch
    // only looks when nothing is asked, so that a busy renderer is not asked more.
    if (prompt == LookPrompt::WatchTick && lookUnderWay())
        return;
    m_lastLook = nextTicket();
    m_actions.append(Read{m_lastLook, m_state == State::Broken, webPage()});
}

void NavigationMachine::onDocumentAnswer(const DocumentAnswer &answer)
{
    if (!m_health.isOfThisPage(answer.ticket))
        return;
    m_lastAnsweredLook = qMax(m_lastAnsweredLook, answer.ticket);
    if (answer.ticket < m_navigationFirstTicket)
        return;
    const bool read = answer.kind == DocumentAnswer::Kind::Read;
    if (m_state == State::Expiring) {
        // A look asked before the time limit that has read the document has marked it: the read
        // at the limit will find it seen, so this is the document's text.
        if (read)
            finishTimedOut(answer.text);
        else if (answer.ticket == m_expiryTicket)
            finishTimedOut(m_read ? m_read->text : QString());
        return;
    }
    if (m_state == State::Settling && read) {
        onDocumentRead(Document{answer.text, m_reports.httpStatus, m_reports.error, answer.address},
            answer.verdict, answer.refreshMs);
        return;
    }
    if (!documentToCome())
        return;
    if (m_health.answered())
        cancel(Timer::HungPage);
    if (read) {
        onDocumentRead(Document{answer.text, m_reports.httpStatus, m_reports.error, answer.address},
            answer.verdict, answer.refreshMs);
        return;
    }
    // Only a look asked once the load had failed can tell that no document came.
    if (answer.asItStands) {
        if (m_read && m_reports.error.domain == NavigationEnd::Error::Domain::None)
            finishWithDocument(*m_read); // the page stayed on the document it had read
        else
            finishWithoutDocument();
    }
}

void NavigationMachine::onDocumentRead(Document document, DocumentVerdict verdict, int refreshMs)
{
    const bool reading = verdict == DocumentVerdict::Reading;
    if (verdict == DocumentVerdict::RobotCheck) {
        finishBlocked(document.address);
        return;
    }
    cancel(Timer::Watch);
    cancel(Timer::Quiet);
    cancel(Timer::HungPage);
    // A document with a reading ends the navigation, and so does the empty page, which goes
    // nowhere by itself. The load report carries the document's HTTP status; when the document
    // was complete before the report came, the report is waited for a moment. A load that broke
    // off has said all it will.
    const bool last = reading || !webPage();
    if ((m_reports.ended && last) || m_state == State::Broken) {
        finishWithDocument(document);
        return;
    }
    m_read = std::move(document);
    if (last) {
        cancel(Timer::Settle);
        m_state = State::AwaitingStatus;
        arm(Timer::StatusWait, StatusWaitFor);
        return;
    }
    // The page has already asked to go on: what it goes to is still to come.
    if (m_state == State::Following) {
        arm(Timer::Watch, m_pace == WatchPace::Fast ? WatchFast : WatchSlow);
        arm(Timer::Quiet, QuietEnd);
        return;
    }
    // No reading: the page may still move on by itself. A refresh tag says when it will.
    m_state = State::Settling;
    auto settle = SettleFor;
    if (refreshMs >= 0)
        settle = std::max(settle, std::chrono::milliseconds(refreshMs) + SettleFor);
    arm(Timer::Settle, settle);
}

void NavigationMachine::onTimer(const TimerFired &fired)
{
    m_armed &= ~bit(fired.timer);
    switch (fired.timer) {
    case Timer::Watch:
        if (!documentToCome())
            return;
        arm(Timer::Watch, m_pace == WatchPace::Fast ? WatchFast : WatchSlow);
        lookAtDocument(LookPrompt::WatchTick);
        return;
    case Timer::WatchSlowdown:
        m_pace = WatchPace::Slow;
        return;
    case Timer::HungPage:
        if (m_health.awaited() && (documentToCome() || m_state == State::Deferring))
            startOver();
        return;
    case Timer::Quiet:
        // The engine has gone quiet without reporting an end for this navigation: that counts as
        // its report.
        if (loading() && !fired.pageLoading) {
            m_state = State::Broken;
            lookAtDocument(LookPrompt::EngineReport);
        }
        return;
    case Timer::LoadDeferral:
        if (m_state != State::Deferring)
            return;
        m_state = State::Loading;
        arm(Timer::Quiet, QuietEnd);
        m_actions.append(Load{m_address});
        return;
    case Timer::StatusWait:
        if (m_state == State::AwaitingStatus)
            finishWithDocument(*m_read);
        return;
    case Timer::Settle:
        if (m_state == State::Settling)
            finishWithDocument(*m_read);
        return;
    case Timer::TimeLimit:
        if (m_state == State::AwaitingStatus || m_state == State::Settling)
            finishWithDocument(*m_read);
        else if (documentToCome() || m_state == State::Deferring)
            expire();
        return;
    case Timer::ExpiryRead:
        // A renderer that does not answer has no document to give.
        if (m_state == State::Expiring)
            finishTimedOut(m_read ? m_read->text : QString());
        return;
    }
}

void NavigationMachine::expire()
{
    m_state = State::Expiring;
    cancelAll();
    m_actions.append(StopPage{});
    // The navigation's own document, if the page shows it, is read as it stands: a page whose
    // reading is on screen while a picture or a tracker never finishes still gives it.
    m_expiryTicket = nextTicket();
    m_actions.append(Read{m_expiryTicket, true, webPage()});
    arm(Timer::ExpiryRead, ExpiryReadFor);
}

void NavigationMachine::startOver()
{
    // A page whose script never gives the renderer back would hold every later load with it, and
    // a renderer that went took the document with it: the navigation starts over in a new page.
    m_actions.append(RenewPage{});
    m_health.startsOver(m_lastTicket + 1);
    m_lastAnsweredLook = m_lastLook;
    cancel(Timer::HungPage);
    cancel(Timer::LoadDeferral);
    m_state = State::Loading;
    m_reports = {};
    arm(Timer::Quiet, QuietEnd);
    m_actions.append(Load{m_address});
}

void NavigationMachine::onRendererGone()
{
    // Its documents went with it: there is nothing to mark in the next one's place.
    m_health.renewed(m_lastTicket + 1);
    m_lastAnsweredLook = m_lastLook;
    switch (m_state) {
    case State::Idle:
    case State::Ended:
        return;
    case State::AwaitingStatus:
    case State::Settling:
        finishWithDocument(*m_read);
        return;
    case State::Expiring:
        finishTimedOut(m_read ? m_read->text : QString());
        return;
    case State::Deferring:
    case State::Loading:
    case State::Following:
    case State::Broken:
        if (m_health.mayStartOver()) {
            startOver();
        } else {
            m_reports.error = {NavigationEnd::Error::Domain::Internal, 0};
            finishWithoutDocument();
        }
        return;
    }
}

void NavigationMachine::finishWithDocument(const Document &document)
{
    NavigationEnd end;
    end.kind = NavigationEnd::Kind::Document;
    end.bodyText = document.text;
    end.httpStatus = document.httpStatus;
    end.error = document.error;
    end.address = document.address;
    if (document.text.size() > LargeTextUnits)
        m_health.heavyDocument();
    finish(std::move(end));
}

void NavigationMachine::finishWithoutDocument()
{
    NavigationEnd end;
    end.kind = NavigationEnd::Kind::Failed;
    end.httpStatus = m_reports.httpStatus;
    end.error = m_reports.error;
    end.address = m_reports.errorAddress.isEmpty() ? m_chain.constLast() : m_reports.errorAddress;
    finish(std::move(end));
}

void NavigationMachine::finishTimedOut(const QString &text)
{
    NavigationEnd end;
    end.kind = NavigationEnd::Kind::TimedOut;
    end.bodyText = text;
    end.httpStatus = m_reports.httpStatus;
    end.error = m_reports.error;
    end.address = m_chain.constLast();
    if (text.size() > LargeTextUnits)
        m_health.heavyDocument();
    finish(std::move(end));
}

void NavigationMachine::finishBlocked(const QUrl &address)
{
    NavigationEnd end;
    end.kind = NavigationEnd::Kind::Blocked;
    end.address = address;
    finish(std::move(end));
}

void NavigationMachine::finish(NavigationEnd end)
{
    cancelAll();
    m_state = State::Ended;
    m_read.reset();
    end.timeLimit = m_timeLimit;
    m_actions.append(End{std::move(end)});
}
