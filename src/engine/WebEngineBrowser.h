// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BrowserEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class RequestGuard;
class SilentPage;

// The hidden browser on Qt WebEngine: one page that is never shown.
//
// Every navigate() starts a new navigation, and only a document that the engine created for
// that navigation can end it with text. The engine's load reports cannot tell that on their
// own: a load abandoned for a new one may end after it, several loads may be folded into one
// report, and a load that ends quickly right after another is sometimes not reported at all.
// So the reports only prompt a look at the document itself. Each document the browser has
// read, and the document that was there when a navigation began, is marked as seen (in the
// program's own script world, out of the page's reach); an unseen, fully loaded document is
// the navigation's. The reports still say how a load went: its HTTP status, or the network
// error that ended it without a document.
class WebEngineBrowser : public QObject, public BrowserEngine
{
    Q_OBJECT

public:
    WebEngineBrowser(QObject *owner, Events events);
    ~WebEngineBrowser() override;

    void setSilent(bool silent) override;
    void setSearchHost(const QString &host) override;
    void setTimeLimit(std::chrono::milliseconds limit) override;
    void stop() override;
    void navigate(const QUrl &address) override;
    QUrl location() const override;

private:
    enum class State {
        Idle, // nothing asked of the page, or the navigation was stopped
        Loading, // a navigation is under way
        WaitingForStatus, // its document has been read; its load report, with the status, is due
        Expiring, // the time limit has passed: the document is read as it stands, if it is there
        Ended, // the navigation's end has been reported
    };

    void createPage();
    // A new page, and with it a new renderer, in place of the current one.
    void renewPage();
    void startDeferredLoad();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void noteEngineActivity();
    // What prompts a look at the document.
    enum class LookPrompt { EngineReport, WatchTick };
    // Asks the renderer for the document: read and mark it if it is unseen and fully loaded
    // (or, once the load has failed, however far it got).
    void lookAtDocument(LookPrompt prompt);
    bool lookUnderWay() const { return m_lastAnsweredLook != m_lastLook; }
    // `askedAsItStands`: the look was asked once the load could no longer complete.
    void onDocument(quint64 navigation, const QVariant &result, bool askedAsItStands);
    void onDocumentRead(const QString &text);
    void onTimeLimit();
    void finish(NavigationEnd end);
    void finishWithDocument(const QString &text, bool timedOut = false);
    void finishWithoutDocument(NavigationEnd::Kind kind);
    void onWatchTick();
    void replaceHungPage();

    Events m_events;
    // The host the page, its windows and the guard all read (so it outlives them); set only
    // through setSearchHost().
    QString m_searchHost;
    QTemporaryDir m_dataDir;
    std::unique_ptr<RequestGuard> m_guard; // must outlive the profile
    std::unique_ptr<QWebEngineProfile> m_profile; // must outlive the page
    std::unique_ptr<SilentPage> m_page;
    bool m_silent = false;
    std::chrono::milliseconds m_timeLimit;

    State m_state = State::Idle;
    // Numbers the navigations; an answer about an older one is dropped.
    quint64 m_navigation = 0;
    QUrl m_address;
    // Where the current navigation has been redirected to, the address first.
    QList<QUrl> m_chain;
    // The size of the text the last navigation read.
    qsizetype m_lastTextSize = 0;
    // What the load reports said about this navigation's addresses: whether one has ended, the
    // HTTP status, and the error of a load that ended without succeeding.
    bool m_endReported = false;
    int m_httpStatus = 0;
    NavigationEnd::Error m_error;
    QUrl m_errorAddress;
    // The navigation cannot end with a complete document any more: its load failed, or the
    // engine went quiet without reporting it.
    bool m_failedEnd = false;
    // The document's text, read before its load report came.
    QString m_readText;
    // Numbers the looks at the document. The renderer answers them in the order they were
    // asked, so a look is under way while the last one asked is not the last one answered.
    quint64 m_lastLook = 0;
    quint64 m_lastAnsweredLook = 0;
    // Numbers the pages; an answer from a page that has been replaced is dropped.
    quint64 m_pageGeneration = 0;
    // Whether the page has had a renderer, was asked something after navigate() and answered.
    bool m_pageHasRenderer = false;
    bool m_askedPage = false;
    bool m_pageAnswered = false;
    // Since the navigation began / since the engine last said anything about loading.
    QElapsedTimer m_sinceNavigate;
    QElapsedTimer m_sinceActivity;
    QTimer m_watch;
    QTimer m_timeLimitTimer;
    QTimer m_statusWait;
    // The navigation's load waits for the end of the one before it.
    bool m_loadDeferred = false;
    QTimer m_loadDeferral;

    static constexpr int WatchFastMs = 100;
    static constexpr int WatchSlowMs = 500;
    static constexpr int FastWatchPeriodMs = 3000;
    // How long after a new navigation a page must answer before it counts as hung.
    static constexpr int HungPageMs = 1500;
    // How long the engine may stay quiet, not loading, before a navigation it never reported
    // counts as ended.
    static constexpr int QuietEndMs = 1000;
    // A document can be complete a moment before the engine reports its load, which carries
    // the HTTP status; a report that never comes is not waited for longer than this.
    static constexpr int StatusWaitMs = 300;
    // How long a load that was told to stop may take to say it has ended.
    static constexpr int LoadDeferralMs = 300;
    // How long a page may take to give up its document once the time limit has passed.
    static constexpr int ExpiryReadMs = 1000;
    // Text longer than this (about 2 MB) means a page large enough to give the renderer up for.
    static constexpr qsizetype LargeTextUnits = 1'000'000;
};
