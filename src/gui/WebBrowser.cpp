// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WebBrowser.h"

#include "Application.h"
#include "BrowserEngine.h"

// Neither callback may run while m_lookups is being built: parts() reads the settings back out of
// m_lookups, and makeEngine() uses m_silent and m_engineError, which are declared after it and not
// yet initialised.
WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
    , m_lookups([this](BrowserEngine::Events events) { return makeEngine(std::move(events)); },
          [this](const LookupSettings &settings) { return parts().secondSource(settings, m_stationsFeed); },
          LookupSettings::defaults(), 1)
{
    setFocusPolicy(Qt::NoFocus);
}

WebBrowser::~WebBrowser() = default;

std::unique_ptr<BrowserEngine> WebBrowser::makeEngine(BrowserEngine::Events events)
{
    BrowserEngine::Events mine;
    // The end is stored before it is passed on, so bodyText() and navigationEnd() are current for
    // whoever hears of it. In Loading it belongs to Navigate() and the lookup is not told.
    mine.ended = [this, lookupEnded = std::move(events.ended)](const NavigationEnd &end) {
        m_lastEnd = end;
        if (m_activity == Activity::Loading) {
            m_activity = Activity::Idle;
            // Cleared before complete(), whose slots read lookupResult() to tell a plain load from
            // a lookup.
            m_lookupResult.reset();
            complete();
        } else if (lookupEnded) {
            lookupEnded(end);
        }
    };
    mine.judge = std::move(events.judge);
    mine.allowNewWindow = [this] {
        bool cancel = false;
        // The slot must be connected directly, as it writes to a local; with no slot the window is
        // allowed.
        emit NewWindow2(this, &cancel);
        return !cancel;
    };
    return parts().engine(this, std::move(mine), m_silent, &m_engineError);
}

void WebBrowser::setParts(const LookupParts &parts)
{
    m_plugins = parts.plugins;
    setSettings(parts.settings);
}

bool WebBrowser::warmUp()
{
    return m_lookups.engine() != nullptr;
}

void WebBrowser::setSilent(bool silent)
{
    m_silent = silent;
    // Does not make an engine just for this: makeEngine() passes m_silent to a later one.
    if (BrowserEngine *engine = m_lookups.madeEngine())
        engine->setSilent(silent);
}

void WebBrowser::setSearchHost(const QString &host)
{
    LookupSettings s = settings();
    s.searchHost = host;
    setSettings(s);
}

void WebBrowser::setTimeLimit(std::chrono::milliseconds limit)
{
    LookupSettings s = settings();
    s.searchTimeLimit = limit;
    setSettings(s);
}

void WebBrowser::complete()
{
    emit StatusTextChange(this, CompleteStatus.toString());
}

void WebBrowser::Stop()
{
    // Idle first, so that an end reported by engine->stop() is not taken for a finished navigation
    // and emits no "完成".
    m_activity = Activity::Idle;
    m_lookups.abandon();
    if (BrowserEngine *engine = m_lookups.madeEngine())
        engine->stop();
}

void WebBrowser::Navigate(const QUrl &address)
{
    BrowserEngine *engine = m_lookups.engine();
    if (!engine) {
        showApplicationError(m_engineError);
        return;
    }
    m_lookups.abandon();
    m_activity = Activity::Loading;
    engine->navigate(address);
}

bool WebBrowser::lookUp(const CityLookup &lookup)
{
    // The engine is loaded first: without it the search page cannot be asked.
    if (settings().asksSearchPage() && !m_lookups.engine()) {
        // Left before m_activity changes: no "完成" follows a refused lookup.
        showApplicationError(m_engineError);
        return false;
    }
    m_activity = Activity::LookingUp;
    m_lookups.start({lookup}, [this](const LookupResult &result) {
        // State and result are set before complete(), so a slot may start the next lookup at once.
        m_activity = Activity::Idle;
        m_lookupResult = result;
        complete();
    });
    return true;
}

QUrl WebBrowser::LocationURL() const
{
    const BrowserEngine *engine = m_lookups.madeEngine();
    return engine ? engine->location() : QUrl();
}
