// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "DocumentVerdict.h"
#include "NavigationEnd.h"
#include "PageHealth.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <iterator>
#include <optional>
#include <variant>

// The hidden browser's decisions, apart from the engine that carries them out: which document
// belongs to which navigation, when a navigation has ended and how. The engine's reports go in
// as events; what the engine is to do comes out as actions, in order. Nothing here waits or
// measures time: a timer is armed by name and its firing is one more event.
//
// Every navigate ends exactly once (unless stopped or overtaken), and only with a document the
// engine created for it. The engine's load reports cannot tell that on their own: a load
// abandoned for a new one may end after it, several loads may be folded into one report, and a
// load that ends quickly right after another is sometimes not reported at all. So the reports
// only prompt a look at the document itself. Each document the browser has read, and the
// document that was there when a navigation began, is marked as seen (out of the page's reach);
// an unseen, fully loaded document is the navigation's. The reports still say how a load went:
// its HTTP status, or the network error that ended it without a document.
//
// A search page may move on by itself (a server redirect, a script that reloads or replaces the
// page, a refresh tag): every document it sends the main frame to, on the search host, is the
// navigation's too. The navigation ends at the first document with a reading, or once the last
// one has settled with nothing more to come.
class NavigationMachine
{
public:
    enum class State {
        Idle, // nothing asked of the page, or the navigation was stopped
        Deferring, // the load before this one was told to stop; its end is awaited, then this one loads
        Loading, // the navigation's load is under way; its document is looked at as the engine reports
        Following, // the page has sent itself on: the document it goes to is awaited, and looked at
        Broken, // its load failed, or the engine went quiet: its document is read as it stands
        AwaitingStatus, // a document with a reading (or the empty page) was read; its load report,
                        // with the status, is due
        Settling, // a document without a reading was read, nothing more is on its way; the page may
                  // still move on by itself
        Expiring, // the time limit passed: the document is read as it stands, if it is there
        Ended, // the navigation's end has been reported
    };

    enum class Timer {
        Watch, // a look at the document now and then, for loads the engine never reports
        WatchSlowdown, // the watch looks less often once a navigation has run a while
        HungPage, // how long the page may take to answer anything after a navigation began
        Quiet, // how long the engine may say nothing, not loading, before that counts as an end
        LoadDeferral, // how long a stopped load may take to say it has ended
        StatusWait, // how long a read document's load report is waited for
        Settle, // how long a document without a reading is given to move on by itself
        TimeLimit, // the navigation's time limit
        ExpiryRead, // how long the page may take to give up its document after the time limit
    };
    // Every timer, in the order of Timer: the one list the machine and its engine go by.
    static constexpr Timer AllTimers[] = {Timer::Watch, Timer::WatchSlowdown, Timer::HungPage, Timer::Quiet,
        Timer::LoadDeferral, Timer::StatusWait, Timer::Settle, Timer::TimeLimit, Timer::ExpiryRead};
    static constexpr std::size_t TimerCount = std::size(AllTimers);

    // Events: what the engine reports, what the browser is asked, and timers firing.
    struct Navigate
    {
        QUrl address;
        bool pageLoading = false; // whether the page is still loading something
    };
    struct Stop
    {
    };
    struct LoadReport
    {
        enum class Status { Started, Succeeded, Stopped, Failed };
        Status status = Status::Started;
        QUrl url;
        NavigationEnd::Error error; // Domain::HttpStatus carries the HTTP status of a load that ended
    };
    struct Progress
    {
    };
    struct UrlChanged
    {
        QUrl url;
    };
    // The main frame is about to go to `url` (a redirect, a script, a refresh tag, a load of ours).
    struct NavigationRequest
    {
        QUrl url;
        bool ours = false; // the browser's own load, not one the page started
        bool refused = false; // the engine's policy has already refused it (off the search host)
        bool robotCheck = false; // the caller judged the address a robot check (DocumentVerdict)
    };
    // The page has answered the mark asked with `ticket`.
    struct MarkAnswer
    {
        quint64 ticket = 0;
    };
    // The page's answer to a read asked with `ticket`.
    struct DocumentAnswer
    {
        enum class Kind {
            Seen, // the document was marked seen already
            Other, // not a web page (the empty page a new page starts with), or no answer
            Loading, // still loading (asked only when complete)
            Read, // read and marked: `text`, `title`, `address` and `refreshMs` say what it holds
        };
        quint64 ticket = 0;
        bool asItStands = false; // as the read was asked
        Kind kind = Kind::Other;
        QString text;
        QString title;
        QUrl address;
        int refreshMs = -1; // the delay of a refresh tag that sends the page on, if it has one
        // What the caller judged the document read to hold (judgeDocument); the machine knows no
        // text rules of its own.
        DocumentVerdict verdict = DocumentVerdict::Nothing;
    };
    struct TimerFired
    {
        Timer timer = Timer::Watch;
        bool pageLoading = false; // whether the page is loading as the timer fires
    };
    // The page's renderer has gone (crashed, killed, out of memory): its document went with it.
    struct RendererGone
    {
    };
    using Event = std::variant<Navigate, Stop, LoadReport, Progress, UrlChanged, NavigationRequest,
        MarkAnswer, DocumentAnswer, TimerFired, RendererGone>;

    // Actions: what the engine is to do.
    struct Load
    {
        QUrl address;
    };
    struct StopPage
    {
    };
    // Mark the document the page shows as seen; answer with a MarkAnswer.
    struct MarkSeen
    {
        quint64 ticket = 0;
    };
    // Read the document and mark it in one step, unless it is marked already, not a web page
    // (unless `webPage` is false: then only the empty page counts) or, unless `asItStands`, still
    // loading; answer with a DocumentAnswer.
    struct Read
    {
        quint64 ticket = 0;
        bool asItStands = false;
        bool webPage = true;
    };
    // A new page, and with it a new renderer, in place of the current one. Answers to what the
    // old page was asked never come.
    struct RenewPage
    {
    };
    // Refuse the main-frame navigation being asked about (only in answer to a NavigationRequest).
    struct Refuse
    {
    };
    struct Arm
    {
        Timer timer = Timer::Watch;
        std::chrono::milliseconds after{0};
    };
    struct Cancel
    {
        Timer timer = Timer::Watch;
    };
    // The navigation has ended; always the last action of its batch.
    struct End
    {
        NavigationEnd end;
    };
    using Action = std::variant<Load, StopPage, MarkSeen, Read, RenewPage, Refuse, Arm, Cancel, End>;

    // The watch looks often while most pages load, then less often.
    static constexpr std::chrono::milliseconds WatchFast{100};
    static constexpr std::chrono::milliseconds WatchSlow{500};
    static constexpr std::chrono::milliseconds FastWatchPeriod{3000};
    // How long after a new navigation a page must answer before it counts as hung.
    static constexpr std::chrono::milliseconds HungPageAfter{1500};
    // How long the engine may stay quiet, not loading, before a navigation it never reported
    // counts as ended.
    static constexpr std::chrono::milliseconds QuietEnd{1000};
    // A document can be complete a moment before the engine reports its load, which carries the
    // HTTP status; a report that never comes is not waited for longer than this.
    static constexpr std::chrono::milliseconds StatusWaitFor{300};
    // How long a load that was told to stop may take to say it has ended.
    static constexpr std::chrono::milliseconds LoadDeferralFor{300};
    // How long a page may take to give up its document once the time limit has passed.
    static constexpr std::chrono::milliseconds ExpiryReadFor{1000};
    // How long a document without a reading is watched for a navigation of its own. A script
    // that reloads or replaces the page as it loads, on its load event or in a zero-delay timer,
    // and a refresh tag of 0 seconds, all ask for their navigation within a few turns of the
    // renderer's event loop after the document is complete: 1 to 5 ms after it was read, here
    // on a busy machine, and often before. Half a second covers a far busier machine many times
    // over, and is all a page with nothing scheduled costs. A refresh tag that names a longer
    // delay is waited for, within the time limit.
    static constexpr std::chrono::milliseconds SettleFor{500};
    // A page that sends itself on more often than this (one that reloads itself for ever) is
    // not followed further: the last document read is the navigation's.
    static constexpr int MaxHops = 5;
    // Text longer than this (about 2 MB) means a page large enough to give the renderer up for.
    static constexpr qsizetype LargeTextUnits = 1'000'000;

    // How long a navigation may take before it is stopped. Set before the first navigation.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    // What the engine is to do about `event`, in order.
    QList<Action> handle(const Event &event);

    State state() const { return m_state; }

    // One line for each, for the log and for tests.
    static QString describe(const Action &action);
    static QString describe(const Event &event);
    static QString timerName(Timer timer);

private:
    enum class WatchPace { Fast, Slow };

    // A document read for the navigation, and what its load reports said.
    struct Document
    {
        QString text;
        int httpStatus = 0;
        NavigationEnd::Error error;
        QUrl address;
    };
    // What the load reports said about the navigation's current load.
    struct Reports
    {
        bool ended = false;
        int httpStatus = 0;
        NavigationEnd::Error error;
        QUrl errorAddress;
    };

    void onNavigate(const Navigate &event);
    void onStop();
    void onLoadReport(const LoadReport &report);
    void onUrlChanged();
    void onNavigationRequest(const NavigationRequest &request);
    void onMarkAnswer(const MarkAnswer &answer);
    void onDocumentAnswer(const DocumentAnswer &answer);
    void onTimer(const TimerFired &fired);
    void onRendererGone();

    // What prompts a look at the document.
    enum class LookPrompt { EngineReport, WatchTick };
    void lookAtDocument(LookPrompt prompt);
    void onDocumentRead(Document document, DocumentVerdict verdict, int refreshMs);
    void followHop(const QUrl &url);
    void startOver();
    void noteActivity();
    void expire();
    void arm(Timer timer, std::chrono::milliseconds after);
    void cancel(Timer timer);
    void cancelAll();
    bool active() const;
    // Whether a document of the navigation's is still to come.
    bool loading() const { return m_state == State::Loading || m_state == State::Following; }
    // Whether a document of the navigation's may still be read: one is still to come, or its load
    // broke off and the document is read as it stands.
    bool documentToCome() const { return loading() || m_state == State::Broken; }
    bool lookUnderWay() const { return m_lastAnsweredLook < m_lastLook; }
    quint64 nextTicket() { return ++m_lastTicket; }
    bool webPage() const { return m_address.scheme() != u"about"; }

    void finishWithDocument(const Document &document);
    void finishWithoutDocument();
    void finishTimedOut(const QString &text);
    void finishBlocked(const QUrl &address);
    void finish(NavigationEnd end);

    std::chrono::milliseconds m_timeLimit{0};
    QList<Action> m_actions; // the actions of the event being handled

    State m_state = State::Idle;
    // The page's own health: hung, renewed, heavy (PageHealth).
    PageHealth m_health;
    // Every question put to the page has a ticket; an answer to a ticket older than the current
    // page (m_health), or than the current navigation, is dropped. The renderer answers in the order it was
    // asked, so a look is under way while the last one asked is not the last one answered.
    quint64 m_lastTicket = 0;
    quint64 m_navigationFirstTicket = 1;
    quint64 m_lastLook = 0;
    quint64 m_lastAnsweredLook = 0;
    quint64 m_expiryTicket = 0;
    quint32 m_armed = 0; // the timers armed, one bit each

    // The navigation under way.
    QUrl m_address;
    // Where the navigation has been sent: the address, its redirects and the page's own hops.
    QList<QUrl> m_chain;
    int m_hops = 0;
    Reports m_reports;
    // The last document read: the one with a reading (AwaitingStatus), or the last one without
    // (Settling, and after it while the page moves on).
    std::optional<Document> m_read;
    WatchPace m_pace = WatchPace::Fast;
};
