// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WebEngineBrowser.h"

#include "AddressPolicy.h"
#include "DocumentReader.h"
#include "EventLoopDelivery.h"
#include "RequestGuard.h"
#include "SilentPage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

using namespace Qt::StringLiterals;
using Machine = NavigationMachine;

Q_LOGGING_CATEGORY(lcBrowser, "lumora.browser", QtWarningMsg)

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

static Machine::LoadReport::Status statusOf(QWebEngineLoadingInfo::LoadStatus status)
{
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return Machine::LoadReport::Status::Started;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        return Machine::LoadReport::Status::Succeeded;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return Machine::LoadReport::Status::Stopped;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        return Machine::LoadReport::Status::Failed;
    }
    return Machine::LoadReport::Status::Failed;
}

WebEngineBrowser::WebEngineBrowser(QObject *owner, Events events)
    : QObject(owner)
    , m_events(std::move(events))
{
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        m_timers[i].setSingleShot(true);
        connect(&m_timers[i], &QTimer::timeout, this, [this, i] {
            handle(Machine::TimerFired{Machine::Timer(i), m_page->isLoading()});
        });
    }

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
    m_profile->scripts()->insert(m_reader.script());
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
        [](QWebEngineDownloadRequest *download) { download->cancel(); });
    createPage();
}

WebEngineBrowser::~WebEngineBrowser()
{
    for (QTimer &each : m_timers)
        each.stop();
    ++m_asked; // an answer or an action still under way must not reach a half-destroyed object
    releasePage();
    m_profile.reset();
}

void WebEngineBrowser::createPage()
{
    m_page = std::make_unique<SilentPage>(m_profile.get(), m_searchHost, this);
    m_page->setSilent(m_silent);
    m_page->setNewWindowHandler([this] { return m_events.allowNewWindow && m_events.allowNewWindow(); });
    SilentPage *page = m_page.get();
    m_page->setMainFrameHandler([this](const QUrl &url, QWebEnginePage::NavigationType type, bool allowed) {
        return onMainFrameNavigation(url, type, allowed);
    });
    connect(page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::onLoadingChanged);
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        qCDebug(lcBrowser) << "url changed:" << url;
        handle(Machine::UrlChanged{url});
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this] { handle(Machine::Progress{}); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
        [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            qCDebug(lcBrowser) << "renderer gone:" << status << code;
            // Heard from the event loop: the machine may renew the page, and a page must not be
            // deleted from within its own signal. Only the current page's renderer counts; a
            // replaced page's went with it.
            QTimer::singleShot(0, this, [this, gone = QPointer<SilentPage>(page)] {
                if (gone && gone == m_page.get())
                    handle(Machine::RendererGone{});
            });
        });
}

void WebEngineBrowser::releasePage()
{
    // Whatever the page says as it goes is not about the browser's page any more.
    disconnect(m_page.get(), nullptr, this, nullptr);
    m_page->setMainFrameHandler({});
    m_page.reset();
}

void WebEngineBrowser::setSilent(bool silent)
{
    m_silent = silent;
    m_page->setSilent(silent);
}

void WebEngineBrowser::setSearchHost(const QString &host)
{
    m_searchHost = host;
    m_guard->setSearchHost(host);
    m_page->setSearchHost(host);
}

void WebEngineBrowser::setTimeLimit(std::chrono::milliseconds limit)
{
    m_machine.setTimeLimit(limit);
}

void WebEngineBrowser::stop()
{
    ++m_asked;
    handle(Machine::Stop{});
}

void WebEngineBrowser::navigate(const QUrl &address)
{
    ++m_asked;
    qCDebug(lcBrowser) << "navigate" << address;
    handle(Machine::Navigate{address, m_page->isLoading()});
}

QUrl WebEngineBrowser::location() const
{
    return m_page->url();
}

void WebEngineBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    qCDebug(lcBrowser) << info.status() << info.url() << info.errorDomain() << info.errorCode() << "while"
                       << int(m_machine.state());
    handle(Machine::LoadReport{
        statusOf(info.status()), info.url(), {domainOf(info.errorDomain()), info.errorCode()}});
}

DocumentVerdict WebEngineBrowser::verdictOn(const QUrl &address, QStringView title, QStringView text) const
{
    return m_events.judge ? m_events.judge(address, title, text, m_searchHost) : DocumentVerdict::Nothing;
}

bool WebEngineBrowser::onMainFrameNavigation(const QUrl &url, int type, bool allowed)
{
    const bool ours = type == QWebEnginePage::NavigationTypeTyped;
    const bool robotCheck = verdictOn(url, {}, {}) == DocumentVerdict::RobotCheck;
    const QList<Machine::Action> actions =
        m_machine.handle(Machine::NavigationRequest{url, ours, !allowed, robotCheck});
    qCDebug(lcBrowser) << "main frame to" << url << "type" << type << (allowed ? "allowed" : "refused")
                       << "while" << int(m_machine.state());
    // The engine is asking from within its navigation: the answer and the timers are given now,
    // what touches the page a moment later, unless a newer navigation has come by then.
    bool refused = false;
    QList<Machine::Action> later;
    for (const Machine::Action &action : actions) {
        if (std::holds_alternative<Machine::Refuse>(action))
            refused = true;
        else if (std::holds_alternative<Machine::Arm>(action) ||
            std::holds_alternative<Machine::Cancel>(action))
            perform(action);
        else
            later.append(action);
    }
    if (!later.isEmpty())
        deliverUnlessSuperseded(this, m_asked, [this, later] { perform(later); });
    return !refused;
}

void WebEngineBrowser::handle(const Machine::Event &event)
{
    perform(m_machine.handle(event));
}

void WebEngineBrowser::perform(const QList<Machine::Action> &actions)
{
    for (const Machine::Action &action : actions)
        perform(action);
}

void WebEngineBrowser::perform(const Machine::Action &action)
{
    if (const auto *arm = std::get_if<Machine::Arm>(&action)) {
        timer(arm->timer).start(arm->after);
    } else if (const auto *cancel = std::get_if<Machine::Cancel>(&action)) {
        timer(cancel->timer).stop();
    } else if (const auto *load = std::get_if<Machine::Load>(&action)) {
        m_page->load(load->address);
    } else if (std::holds_alternative<Machine::StopPage>(action)) {
        m_page->triggerAction(QWebEnginePage::Stop);
    } else if (const auto *mark = std::get_if<Machine::MarkSeen>(&action)) {
        // Nothing to mark on the empty page: a look for a web page's document takes it for none.
        // Left unanswered, the mark leaves it to the first look's answer to tell that the
        // renderer still answers.
        if (showsEmptyPage() && !m_page->isLoading())
            return;
        askReader(m_reader.mark(),
            [this, ticket = mark->ticket](const QVariant &) { handle(Machine::MarkAnswer{ticket}); });
    } else if (const auto *readAction = std::get_if<Machine::Read>(&action)) {
        read(*readAction);
    } else if (std::holds_alternative<Machine::RenewPage>(action)) {
        qCDebug(lcBrowser) << "a new page";
        releasePage();
        createPage();
    } else if (const auto *end = std::get_if<Machine::End>(&action)) {
        qCDebug(lcBrowser) << "ended:" << Machine::describe(action).left(200);
        // The handler may start the next navigation at once; nothing of this one is used after it.
        if (m_events.ended)
            m_events.ended(end->end);
    }
}

bool WebEngineBrowser::showsEmptyPage() const
{
    // While a load is under way this is the address it goes to.
    return m_page->url() == AddressPolicy::emptyPage();
}

void WebEngineBrowser::read(const Machine::Read &read)
{
    QPointer<WebEngineBrowser> self(this);
    SilentPage *page = m_page.get();
    if (!read.webPage && showsEmptyPage() && !(read.asItStands && page->isLoading())) {
        // The empty page the browser parks on holds nothing, and none of a page's scripts run
        // in it: it is answered for here, without asking the renderer for a script context of
        // its own on that document, which costs more than the rest of the look. While it loads,
        // the document there is not yet the empty page's, or not yet complete.
        Machine::DocumentAnswer event;
        event.ticket = read.ticket;
        event.asItStands = read.asItStands;
        event.kind =
            page->isLoading() ? Machine::DocumentAnswer::Kind::Loading : Machine::DocumentAnswer::Kind::Read;
        event.refreshMs = -1;
        event.address = page->url();
        event.verdict = verdictOn(event.address, {}, {});
        QTimer::singleShot(0, this, [self, page, event] {
            if (self && page == self->m_page.get())
                self->handle(event);
        });
        return;
    }
    askReader(m_reader.read(read.webPage, read.asItStands), [this, read](const QVariant &result) {
        const QVariantList answer = result.toList();
        const QString kind = answer.value(0).toString();
        Machine::DocumentAnswer event;
        event.ticket = read.ticket;
        event.asItStands = read.asItStands;
        if (kind == u"read") {
            event.kind = Machine::DocumentAnswer::Kind::Read;
            event.text = answer.value(1).toString();
            event.title = answer.value(2).toString();
            event.refreshMs = answer.value(3).toInt();
            event.address = m_page->url();
            event.verdict = verdictOn(event.address, event.title, event.text);
        } else if (kind == u"seen") {
            event.kind = Machine::DocumentAnswer::Kind::Seen;
        } else if (kind == u"loading") {
            event.kind = Machine::DocumentAnswer::Kind::Loading;
        }
        qCDebug(lcBrowser) << "document:" << Machine::describe(event);
        handle(event);
    });
}

void WebEngineBrowser::askReader(const QString &asked, const std::function<void(const QVariant &)> &answered)
{
    QPointer<WebEngineBrowser> self(this);
    SilentPage *page = m_page.get();
    // An answer from a page that has been replaced is not about the current one.
    const auto current = [self, page] { return self && page == self->m_page.get(); };
    m_page->runJavaScript(
        asked, QWebEngineScript::MainWorld, [this, page, asked, answered, current](const QVariant &answer) {
            if (!current())
                return;
            if (!DocumentReader::absent(answer))
                return answered(answer);
            qCDebug(lcBrowser) << "no reader in the document at" << page->url();
            page->runJavaScript(m_reader.inOwnWorld(asked), QWebEngineScript::ApplicationWorld,
                [answered, current](const QVariant &ownAnswer) {
                    if (current())
                        answered(ownAnswer);
                });
        });
}
