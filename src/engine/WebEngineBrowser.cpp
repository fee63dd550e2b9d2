// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WebEngineBrowser.h"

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

// Reads the document and marks it in one step, unless it is marked already, still loading, or
// not a web page (the empty page a new page starts with).
static QString readUnseenDocument(bool webPage)
{
    return uR"((function () {
        var d = document;
        if (d.lumoraSeen) return ['seen'];
        if ((location.protocol === 'http:' || location.protocol === 'https:') !== %1) return ['other'];
        if (d.readyState !== 'complete') return ['loading'];
        d.lumoraSeen = true;
        var b = d.body;
        return ['read', b && typeof b.innerText === 'string' ? b.innerText : ''];
    })())"_s.arg(webPage ? u"true"_s : u"false"_s);
}

WebEngineBrowser::WebEngineBrowser(QObject *owner, Events events)
    : QObject(owner)
    , m_events(std::move(events))
{
    m_watch.setSingleShot(false);
    connect(&m_watch, &QTimer::timeout, this, &WebEngineBrowser::onWatchTick);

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
    // Every request of every page of the profile passes the guard, whatever page made it.
    m_guard = std::make_unique<RequestGuard>();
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
    m_page = std::make_unique<SilentPage>(m_profile.get(), this);
    m_pageHasRenderer = false;
    m_lookPending = false;
    m_page->setSilent(m_silent);
    m_page->setSearchHost(m_searchHost);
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
            lookAtDocument();
    });
    connect(m_page.get(), &QWebEnginePage::loadProgress, this, &WebEngineBrowser::noteEngineActivity);
}

void WebEngineBrowser::renewPage()
{
    ++m_lookSerial; // an answer from the old page is not about the new one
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
    m_page->setSearchHost(host);
    m_guard->setSearchHost(host);
}

void WebEngineBrowser::stop()
{
    ++m_navigation;
    m_state = State::Idle;
    m_watch.stop();
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEngineBrowser::navigate(const QUrl &address)
{
    const quint64 navigation = ++m_navigation;
    // A renderer keeps much of the memory a very large page took until it goes. After such a
    // page the next navigation gets a new page, and with it a new renderer.
    if (m_bodyText.size() > LargeTextUnits) {
        qCDebug(lcBrowser) << "a new page after" << m_bodyText.size() << "code units of text";
        renewPage();
    }
    m_bodyText.clear();
    m_state = State::Loading;
    m_address = address;
    m_chain = {address};
    m_failedEnd = false;
    m_lookAgain = false;
    m_pageAnswered = false;
    m_askedPage = m_pageHasRenderer;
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
    m_page->load(address);
    m_watch.start(WatchFastMs);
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
    qCDebug(lcBrowser) << info.status() << info.url() << info.errorCode() << "while" << int(m_state);
    if (m_state == State::Idle || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    // An end that failed at an address of this navigation may be its end without a document.
    // An end elsewhere is an abandoned load's: it says nothing about this navigation.
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus && m_chain.contains(info.url()))
        m_failedEnd = true;
    lookAtDocument();
}

void WebEngineBrowser::lookAtDocument()
{
    if (m_lookPending) {
        m_lookAgain = true; // the answer under way may predate what prompted this look
        return;
    }
    m_lookPending = true;
    m_lookAgain = false;
    const quint64 navigation = m_navigation;
    const quint64 look = ++m_lookSerial;
    QPointer<WebEngineBrowser> self(this);
    m_page->runJavaScript(readUnseenDocument(m_address.scheme() != u"about"),
        QWebEngineScript::ApplicationWorld, [self, navigation, look](const QVariant &result) {
            if (!self || look != self->m_lookSerial)
                return;
            self->m_lookPending = false;
            self->onDocument(navigation, result);
        });
}

void WebEngineBrowser::onDocument(quint64 navigation, const QVariant &result)
{
    if (navigation != m_navigation || m_state == State::Idle)
        return;
    m_pageAnswered = true;
    const QVariantList answer = result.toList();
    const QString kind = answer.value(0).toString();
    if (kind == u"read") {
        m_state = State::Read;
        m_watch.stop();
        finish(answer.value(1).toString());
        return;
    }
    if (m_state == State::Loading && m_failedEnd) {
        qCDebug(lcBrowser) << "ended without a document:" << m_address;
        m_state = State::EndedWithoutDocument;
        m_watch.start(WatchSlowMs);
        finish(QString());
        return;
    }
    if (m_lookAgain)
        lookAtDocument();
}

void WebEngineBrowser::finish(const QString &text)
{
    m_bodyText = text;
    qCDebug(lcBrowser) << "complete," << text.size() << "code units of text";
    // The handler may start the next navigation at once; nothing of this one is used after it.
    if (m_events.completed)
        m_events.completed();
}

void WebEngineBrowser::onWatchTick()
{
    if (m_state == State::Loading) {
        if (m_askedPage && !m_pageAnswered && m_sinceNavigate.elapsed() >= HungPageMs) {
            replaceHungPage();
            return;
        }
        // The engine has gone quiet without reporting an end for this navigation.
        if (!m_page->isLoading() && m_sinceActivity.elapsed() >= QuietEndMs)
            m_failedEnd = true;
        if (m_sinceNavigate.elapsed() >= FastWatchPeriodMs && m_watch.interval() != WatchSlowMs)
            m_watch.setInterval(WatchSlowMs);
    } else if (m_state == State::EndedWithoutDocument && m_sinceNavigate.elapsed() >= LateDocumentMs) {
        m_watch.stop();
        return;
    }
    lookAtDocument();
}

void WebEngineBrowser::replaceHungPage()
{
    // A page whose script never gives the renderer back would hold every later load with it:
    // the navigation starts over in a new page, and the hung renderer goes away with the old one.
    qCDebug(lcBrowser) << "the page does not answer; loading" << m_address << "in a new one";
    renewPage();
    m_askedPage = false;
    m_sinceActivity.start();
    m_page->load(m_address);
}
