// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WebBrowser.h"

#include "Application.h"
#include "BrowserEngine.h"
#include "EngineLoader.h"
#include "LookupResult.h"
#include "LumoraConfig.h"

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
    , m_searchHost(QString::fromUtf16(LumoraConfig::SearchHost))
    , m_timeLimit(LookupResult::TimeLimit)
{
    setFocusPolicy(Qt::NoFocus);
}

WebBrowser::~WebBrowser() = default;

BrowserEngine *WebBrowser::engine(QString *error)
{
    if (m_engine)
        return m_engine.get();
    BrowserEngineFactory *factory = EngineLoader::factory(error);
    if (!factory)
        return nullptr;
    BrowserEngine::Events events;
    events.ended = [this](const NavigationEnd &end) {
        m_lastEnd = end;
        m_busy = false;
        emit StatusTextChange(this, CompleteStatus.toString());
    };
    events.allowNewWindow = [this] {
        bool cancel = false;
        emit NewWindow2(this, &cancel);
        return !cancel;
    };
    m_engine = factory->create(this, std::move(events));
    m_engine->setSilent(m_silent);
    m_engine->setSearchHost(m_searchHost);
    m_engine->setTimeLimit(m_timeLimit);
    return m_engine.get();
}

bool WebBrowser::warmUp()
{
    return engine() != nullptr;
}

void WebBrowser::setSilent(bool silent)
{
    m_silent = silent;
    if (m_engine)
        m_engine->setSilent(silent);
}

void WebBrowser::setSearchHost(const QString &host)
{
    m_searchHost = host;
    if (m_engine)
        m_engine->setSearchHost(host);
}

void WebBrowser::setTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimit = limit;
    if (m_engine)
        m_engine->setTimeLimit(limit);
}

void WebBrowser::Stop()
{
    m_busy = false;
    if (m_engine)
        m_engine->stop();
}

void WebBrowser::Navigate(const QUrl &address)
{
    QString error;
    BrowserEngine *e = engine(&error);
    if (!e) {
        showApplicationError(error);
        return;
    }
    m_busy = true;
    e->navigate(address);
}

QUrl WebBrowser::LocationURL() const
{
    return m_engine ? m_engine->location() : QUrl();
}
