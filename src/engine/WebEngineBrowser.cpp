// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WebEngineBrowser.h"

#include "LookupResult.h"
#include "RequestGuard.h"
#include "SilentPage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcBrowser, "lumora.browser", QtWarningMsg)

// Both scripts run in the program's own script world: the page's scripts can neither see the
// mark nor redefine what is read.
static const QString MarkSeen = u"document.lumoraSeen = true; 0"_s;

// Reads the document and marks it in one step, unless it is marked already, not a web page (the
// empty page a new page starts with) or, unless `asItStands`, still loading.
static QString readUnseenDocument(bool webPage, bool asItStands)
{
    return uR"((function () {
        var d = document;
        if (d.lumoraSeen) return ['seen'];
        if ((location.protocol === 'http:' || location.protocol === 'https:') !== %1) return ['other'];
        if (d.readyState !== 'complete' && !%2) return ['loading'];
        d.lumoraSeen = true;
        var b = d.body;
        return ['read', b && typeof b.innerText === 'string' ? b.innerText : ''];
    })())"_s.arg(webPage ? u"true"_s : u"false"_s, asItStands ? u"true"_s : u"false"_s);
}

static NavigationEnd::Error::Domain domainOf(QWebEngineLoadingInfo::ErrorDomain domain)
{
    using D = NavigationEnd::Error::Domain;
    switch (domain) {
    case QWebEngineLoadingInfo::NoErrorDomain:
        return D::None;
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return D::Internal;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return D::Connection;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return D::Certificate;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return D::Http;
    case QWebEngineLoadingInfo::FtpErrorDomain:
        return D::Ftp;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return D::Dns;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return D::HttpStatus;
    }
    return D::Internal;
}

// Chromium's number for a load that was abandoned (stopped, or replaced by another load).
static constexpr int AbortedLoad = -3;

WebEngineBrowser::WebEngineBrowser(QObject *owner, Events events)
    : QObject(owner)
    , m_events(std::move(events))
    , m_timeLimit(LookupResult::TimeLimit)
{
    m_watch.setSingleShot(false);
    connect(&m_watch, &QTimer::timeout, this, &WebEngineBrowser::onWatchTick);
    m_timeLimitTimer.setSingleShot(true);
    connect(&m_timeLimitTimer, &QTimer::timeout, this, &WebEngineBrowser::onTimeLimit);
    m_loadDeferral.setSingleShot(true);
    connect(&m_loadDeferral, &QTimer::timeout, this, &WebEngineBrowser::startDeferredLoad);
    m_statusWait.setSingleShot(true);
    connect(&m_statusWait, &QTimer::timeout, this, [this] {
        if (m_state == State::WaitingForStatus)
            finishWithDocument(m_readText);
    });

    // No storage name: an off-the-record profile, with cookies, cache and history in memory.
    // Its few remaining files go to a temporary folder that is removed on exit.
    m_profile = std::make_unique<QWebEngineProfile>();
    if (m_dataDir.isValid()) {
        m_profile->setPersistentStoragePath(m_dataDir.filePath(u"storage"_s));
        m_profile->setCachePath(m_dataDir.filePath(u"cache"_s));
    }
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    // A browser always says which languages its user reads, and a search site takes a request
    // without it for a robot's. Lumora's user reads Chinese, whatever the machine's locale.
    m_profile->setHttpAcceptLanguage(u"zh-CN,zh;q=0.9"_s);
    // Every request of every page of the profile passes the guard, whatever page made it.
    m_guard = std::make_unique<RequestGuard>(m_searchHost);
    m_profile->setUrlRequestInterceptor(m_guard.get());
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
        [](QWebEngineDownloadRequest *download) { download->cancel(); });
    createPage();
}

WebEngineBrowser::~WebEngineBrowser()
{
    m_watch.stop();
    ++m_navigation; // an answer still under way must not reach a half-destroyed object
    m_page.reset();
    m_profile.reset();
}

void WebEngineBrowser::createPage()
{
    m_page = std::make_unique<SilentPage>(m_profile.get(), m_searchHost, this);
    m_pageHasRenderer = false;
    ++m_pageGeneration; // an answer from the old page is not about the new one
    m_lastAnsweredLook = m_lastLook; // and the old page's looks are not under way any more
    m_page->setSilent(m_silent);
    m_page->setNewWindowHandler([this] { return !m_events.newWindow || m_events.newWindow(); });
    connect(m_page.get(), &SilentPage::mainFrameNavigation, this,
        [this](const QUrl &url, QWebEnginePage::NavigationType type) {
            if (m_state == State::Loading && type == QWebEnginePage::NavigationTypeRedirect)
                m_chain.append(url);
            noteEngineActivity();
        });
    connect(m_page.get(), &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::onLoadingChanged);
    // A new document shows up here even when the engine reports no load for it.
    connect(m_page.get(), &QWebEnginePage::urlChanged, this, [this] {
        noteEngineActivity();
        if (m_state != State::Idle)
            lookAtDocument(LookPrompt::EngineReport);
    });
    connect(m_page.get(), &QWebEnginePage::loadProgress, this, &WebEngineBrowser::noteEngineActivity);
}

void WebEngineBrowser::renewPage()
{
    m_page.reset();
    createPage();
}

void WebEngineBrowser::setSilent(bool silent)
{
    m_silent = silent;
    m_page->setSilent(silent);
}

void WebEngineBrowser::setSearchHost(const QString &host)
{
    m_searchHost = host;
}

void WebEngineBrowser::setTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimit = limit;
}

void WebEngineBrowser::stop()
{
    ++m_navigation;
    m_state = State::Idle;
    m_watch.stop();
    m_timeLimitTimer.stop();
    m_statusWait.stop();
    m_loadDeferred = false;
    m_loadDeferral.stop();
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEngineBrowser::navigate(const QUrl &address)
{
    const quint64 navigation = ++m_navigation;
    // A renderer keeps much of the memory a very large page took until it goes. After such a
    // page the next navigation gets a new page, and with it a new renderer.
    if (m_lastTextSize > LargeTextUnits) {
        qCDebug(lcBrowser) << "a new page after" << m_lastTextSize << "code units of text";
        renewPage();
    }
    m_lastTextSize = 0;
    m_state = State::Loading;
    m_address = address;
    m_chain = {address};
    m_endReported = false;
    m_httpStatus = 0;
    m_error = {};
    m_errorAddress.clear();
    m_failedEnd = false;
    m_readText.clear();
    m_pageAnswered = false;
    m_askedPage = m_pageHasRenderer;
    m_statusWait.stop();
    m_sinceNavigate.start();
    m_sinceActivity.start();
    qCDebug(lcBrowser) << "navigate" << address;

    // Whatever the page shows now is not this navigation's. The mark is asked for before the
    // load, so it reaches the renderer long before the new document can. Its answer also tells
    // whether the renderer still answers at all.
    if (m_askedPage) {
        QPointer<WebEngineBrowser> self(this);
        m_page->runJavaScript(
            MarkSeen, QWebEngineScript::ApplicationWorld, [self, navigation](const QVariant &) {
                if (self && navigation == self->m_navigation)
                    self->m_pageAnswered = true;
            });
    }
    m_watch.start(WatchFastMs);
    m_timeLimitTimer.start(m_timeLimit);
    // The engine folds a load that starts while another is still ending into that one's
    // reports: the new load's status or error would never be told. So a load still under way
    // is let end first; the engine reports that at once when asked to stop.
    if (m_page->isLoading()) {
        m_page->triggerAction(QWebEnginePage::Stop);
        m_loadDeferred = true;
        m_loadDeferral.start(LoadDeferralMs);
        return;
    }
    m_page->load(address);
}

void WebEngineBrowser::startDeferredLoad()
{
    if (!m_loadDeferred)
        return;
    m_loadDeferred = false;
    m_loadDeferral.stop();
    m_sinceActivity.start();
    m_page->load(m_address);
}

QUrl WebEngineBrowser::location() const
{
    return m_page->url();
}

void WebEngineBrowser::noteEngineActivity()
{
    m_sinceActivity.start();
}

void WebEngineBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    noteEngineActivity();
    m_pageHasRenderer = true;
    qCDebug(lcBrowser) << info.status() << info.url() << info.errorDomain() << info.errorCode() << "while"
                       << int(m_state);
    const bool loading = m_state == State::Loading || m_state == State::WaitingForStatus;
    if (!loading || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    if (m_loadDeferred) {
        // The end of the load before this navigation's: now its own can start. Not from
        // within the engine's report, though.
        QTimer::singleShot(0, this, &WebEngineBrowser::startDeferredLoad);
        return;
    }
    // An end elsewhere is an abandoned load's: it says nothing about this navigation.
    if (m_chain.contains(info.url())) {
        m_endReported = true;
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            m_httpStatus = info.errorCode();
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
            info.errorCode() != AbortedLoad) {
            // No complete document will come for it now.
            m_failedEnd = true;
            m_error = {domainOf(info.errorDomain()), info.errorCode()};
            m_errorAddress = info.url();
        }
    }
    if (m_state == State::WaitingForStatus) {
        if (m_endReported)
            finishWithDocument(m_readText);
        return;
    }
    lookAtDocument(LookPrompt::EngineReport);
}

void WebEngineBrowser::lookAtDocument(LookPrompt prompt)
{
    if (m_state != State::Loading || m_loadDeferred)
        return;
    // A report of the engine is looked into at once: an answer under way may have been given
    // before what was reported, and waiting for it would cost a round trip. Reading and marking
    // is one step in the renderer, so of two looks at one document only one reads it. The
    // watch only looks when nothing is asked, so that a busy renderer is not asked more.
    if (prompt == LookPrompt::WatchTick && lookUnderWay())
        return;
    const quint64 navigation = m_navigation;
    const quint64 generation = m_pageGeneration;
    const quint64 look = ++m_lastLook;
    const bool asItStands = m_failedEnd;
    QPointer<WebEngineBrowser> self(this);
    m_page->runJavaScript(readUnseenDocument(m_address.scheme() != u"about", asItStands),
        QWebEngineScript::ApplicationWorld,
        [self, navigation, generation, look, asItStands](const QVariant &result) {
            if (!self || generation != self->m_pageGeneration)
                return;
            self->m_lastAnsweredLook = look;
            self->onDocument(navigation, result, asItStands);
        });
}

void WebEngineBrowser::onDocument(quint64 navigation, const QVariant &result, bool askedAsItStands)
{
    if (navigation != m_navigation)
        return;
    const QVariantList answer = result.toList();
    const QString kind = answer.value(0).toString();
    // A look asked before the time limit that has read the document has marked it: the read at
    // the limit will find it seen, so this is the document's text.
    if (m_state == State::Expiring && kind == u"read") {
        finishWithDocument(answer.value(1).toString(), true);
        return;
    }
    if (m_state != State::Loading)
        return;
    m_pageAnswered = true;
    if (kind == u"read") {
        onDocumentRead(answer.value(1).toString());
        return;
    }
    // Only a look asked once the load had failed can tell that no document came.
    if (askedAsItStands) {
        qCDebug(lcBrowser) << "ended without a document:" << m_address;
        finishWithoutDocument(NavigationEnd::Kind::Failed);
    }
}

void WebEngineBrowser::onDocumentRead(const QString &text)
{
    // The load report carries the document's HTTP status; when the document was complete
    // before the report came, the report is waited for a moment.
    if (m_endReported || m_failedEnd) {
        finishWithDocument(text);
        return;
    }
    m_state = State::WaitingForStatus;
    m_readText = text;
    m_statusWait.start(StatusWaitMs);
}

void WebEngineBrowser::onTimeLimit()
{
    if (m_state == State::WaitingForStatus) {
        finishWithDocument(m_readText);
        return;
    }
    if (m_state != State::Loading)
        return;
    qCDebug(lcBrowser) << "time limit reached:" << m_address;
    m_state = State::Expiring;
    m_watch.stop();
    m_page->triggerAction(QWebEnginePage::Stop);
    // The navigation's own document, if the page shows it, is read as it stands: a page whose
    // reading is on screen while a picture or a tracker never finishes still gives it.
    const quint64 navigation = m_navigation;
    QPointer<WebEngineBrowser> self(this);
    m_page->runJavaScript(readUnseenDocument(m_address.scheme() != u"about", true),
        QWebEngineScript::ApplicationWorld, [self, navigation](const QVariant &result) {
            if (!self || navigation != self->m_navigation || self->m_state != State::Expiring)
                return;
            const QVariantList answer = result.toList();
            if (answer.value(0).toString() == u"read")
                self->finishWithDocument(answer.value(1).toString(), true);
            else
                self->finishWithoutDocument(NavigationEnd::Kind::TimedOut);
        });
    // A renderer that does not answer has no document to give.
    QTimer::singleShot(ExpiryReadMs, this, [self, navigation] {
        if (self && navigation == self->m_navigation && self->m_state == State::Expiring)
            self->finishWithoutDocument(NavigationEnd::Kind::TimedOut);
    });
}

void WebEngineBrowser::finishWithDocument(const QString &text, bool timedOut)
{
    NavigationEnd end;
    end.kind = NavigationEnd::Kind::Document;
    end.bodyText = text;
    end.httpStatus = m_httpStatus;
    end.timedOut = timedOut;
    end.error = m_error;
    end.address = m_page->url();
    m_lastTextSize = text.size();
    finish(std::move(end));
}

void WebEngineBrowser::finishWithoutDocument(NavigationEnd::Kind kind)
{
    NavigationEnd end;
    end.kind = kind;
    end.httpStatus = m_httpStatus;
    end.error = m_error;
    end.address = m_errorAddress.isEmpty() ? m_chain.constLast() : m_errorAddress;
    finish(std::move(end));
}

void WebEngineBrowser::finish(NavigationEnd end)
{
    m_state = State::Ended;
    m_watch.stop();
    m_timeLimitTimer.stop();
    m_statusWait.stop();
    m_readText.clear();
    qCDebug(lcBrowser) << "ended:" << int(end.kind) << end.bodyText.size() << "code units of text, status"
                       << end.httpStatus << "error" << end.error.code;
    // The handler may start the next navigation at once; nothing of this one is used after it.
    if (m_events.ended)
        m_events.ended(end);
}

void WebEngineBrowser::onWatchTick()
{
    if (m_state != State::Loading) {
        m_watch.stop();
        return;
    }
    if (m_askedPage && !m_pageAnswered && m_sinceNavigate.elapsed() >= HungPageMs) {
        replaceHungPage();
        return;
    }
    if (m_sinceNavigate.elapsed() >= FastWatchPeriodMs && m_watch.interval() != WatchSlowMs)
        m_watch.setInterval(WatchSlowMs);
    // The engine has gone quiet without reporting an end for this navigation: that counts as
    // its report.
    if (!m_failedEnd && !m_page->isLoading() && m_sinceActivity.elapsed() >= QuietEndMs) {
        m_failedEnd = true;
        lookAtDocument(LookPrompt::EngineReport);
        return;
    }
    lookAtDocument(LookPrompt::WatchTick);
}

void WebEngineBrowser::replaceHungPage()
{
    // A page whose script never gives the renderer back would hold every later load with it:
    // the navigation starts over in a new page, and the hung renderer goes away with the old one.
    qCDebug(lcBrowser) << "the page does not answer; loading" << m_address << "in a new one";
    renewPage();
    m_askedPage = false;
    // The new page has no load of its own to let end first.
    m_loadDeferred = false;
    m_loadDeferral.stop();
    m_sinceActivity.start();
    m_page->load(m_address);
}
