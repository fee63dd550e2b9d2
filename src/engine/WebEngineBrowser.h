// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BrowserEngine.h"
#include "DocumentReader.h"
#include "NavigationMachine.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class QVariant;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class RequestGuard;
class SilentPage;

// The hidden browser on Qt WebEngine: one page that is never shown. What the page's loads mean
// is decided by NavigationMachine; this class turns the engine's signals into its events and
// carries out its actions on the page.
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
    void createPage();
    void releasePage();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    bool onMainFrameNavigation(const QUrl &url, int type, bool allowed);
    void handle(const NavigationMachine::Event &event);
    void perform(const QList<NavigationMachine::Action> &actions);
    void perform(const NavigationMachine::Action &action);
    void read(const NavigationMachine::Read &read);
    // Asks the page's reader (see DocumentReader); a document made without it is asked in the
    // program's own script world instead. `answered` hears only answers about the current page.
    void askReader(const QString &asked, const std::function<void(const QVariant &)> &answered);
    // Whether the page shows, or is loading, the empty page (AddressPolicy::emptyPage) the browser parks on.
    bool showsEmptyPage() const;
    // What the program's judge says the document holds, on this browser's search host.
    DocumentVerdict verdictOn(const QUrl &address, QStringView title, QStringView text) const;
    QTimer &timer(NavigationMachine::Timer which) { return m_timers.at(std::size_t(which)); }

    Events m_events;
    QString m_searchHost;
    QTemporaryDir m_dataDir;
    std::unique_ptr<RequestGuard> m_guard; // must outlive the profile
    DocumentReader m_reader;
    std::unique_ptr<QWebEngineProfile> m_profile; // must outlive the page
    std::unique_ptr<SilentPage> m_page;
    bool m_silent = false;
    NavigationMachine m_machine;
    std::array<QTimer, NavigationMachine::TimerCount> m_timers;
    // Numbers the calls of navigate() and stop(): actions put off for a moment are dropped once
    // the navigation they were for has been overtaken.
    quint64 m_asked = 0;
};
