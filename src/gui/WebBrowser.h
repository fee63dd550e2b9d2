// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "CityLookups.h"
#include "LookupParts.h"
#include "LookupResult.h"
#include "LookupSettings.h"
#include "NavigationEnd.h"
#include "StationsClient.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class BrowserEngine;

// The hidden browser the lookup runs in, behind the small interface the window needs: Silent,
// Stop, Navigate, the body text of the loaded page, a status text that becomes "完成" at the
// end of every page load, and a new-window event that can be cancelled.
//
// A lookup (lookUp()) runs the window's one CityLookups on this browser's engine: its "完成"
// comes once the lookup has ended, from whichever source, and lookupResult() then says what it
// gave. A plain Navigate (the empty page the window parks the browser on) reports "完成" when
// its page has loaded, with no lookup result.
//
// The widget itself only holds the place in the window. The engine comes from a plugin that is
// loaded after the window's first paint (warmUp()), or at the first lookup if that comes
// sooner, from its plugin source (the program's own plugins unless it is given another); when it
// cannot be loaded, the lookup says so in the application's error box. The second source's HTTP
// comes from the same source's other plugin, loaded when that source is first asked. Both are
// made by LookupParts, as the command line makes its own.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr QStringView CompleteStatus = u"完成";

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // Where the plugins come from and the settings lookups start with; set them before the
    // engine is first needed.
    void setParts(const LookupParts &parts);
    // The plugins, with the settings lookups now look with.
    LookupParts parts() const { return {m_plugins, settings()}; }

    bool Silent() const { return m_silent; }
    void setSilent(bool silent);
    // Where lookups look; the browser owns them and hands them on.
    const LookupSettings &settings() const { return m_lookups.settings(); }
    void setSettings(const LookupSettings &settings) { m_lookups.setSettings(settings); }
    // The one host the hidden page may show pages from, and that lookups search.
    QString searchHost() const { return settings().searchHost; }
    void setSearchHost(const QString &host);
    // How long the search page may take before it is stopped.
    std::chrono::milliseconds timeLimit() const { return settings().searchTimeLimit; }
    void setTimeLimit(std::chrono::milliseconds limit);

    // Abandons any lookup or load in progress.
    void Stop();
    // Starts loading the address and returns at once; the page arrives later.
    void Navigate(const QUrl &address);
    void Navigate(const QString &address) { Navigate(QUrl(address)); }
    // Starts the lookup in place of any under way and returns at once; false when it could not
    // be started (the error box has said why).
    bool lookUp(const CityLookup &lookup);

    // What the lookup that the last "完成" reported gave; none when that "完成" was a plain
    // navigation's.
    const std::optional<LookupResult> &lookupResult() const { return m_lookupResult; }
    // The inner text of the body of the document the last completed load brought; empty when
    // that load brought no document, or one without a body.
    QString bodyText() const { return m_lastEnd.bodyText; }
    // How the last completed navigation ended.
    const NavigationEnd &navigationEnd() const { return m_lastEnd; }
    // The address of the current document.
    QUrl LocationURL() const;
    // Whether a lookup or a load is under way (until its "完成").
    bool isBusy() const { return m_activity != Activity::Idle; }

    // Loads the engine now, so that the first lookup does not wait for it; true when it is there.
    bool warmUp();

Q_SIGNALS:
    void StatusTextChange(QObject *ASender, const QString &Text);
    void NewWindow2(QObject *ASender, bool *Cancel);

private:
    enum class Activity {
        Idle,
        LookingUp, // a lookup runs; its end is reported
        Loading, // a plain navigation loads
    };

    std::unique_ptr<BrowserEngine> makeEngine(BrowserEngine::Events events);
    void complete();

    PluginSource m_plugins = PluginLoader::program;
    // The stations' feed, kept for its hour and shared by the lookups (made before them, gone after).
    std::shared_ptr<StationsClient> m_stationsFeed;
    CityLookups m_lookups;
    Activity m_activity = Activity::Idle;
    bool m_silent = false;
    QString m_engineError;
    NavigationEnd m_lastEnd;
    std::optional<LookupResult> m_lookupResult;
};
