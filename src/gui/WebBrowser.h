// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "NavigationEnd.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <memory>

class BrowserEngine;

// The hidden browser the lookup runs in, behind the small interface the window needs: Silent,
// Stop, Navigate, the body text of the loaded page, a status text that becomes "完成" at the
// end of every page load, and a new-window event that can be cancelled. Each "完成" answers one
// Navigate; navigationEnd() says how that navigation ended (see BrowserEngine).
//
// The widget itself only holds the place in the window. The engine comes from a plugin that is
// loaded after the window's first paint (warmUp()), or at the first Navigate if that comes
// sooner; when it cannot be loaded, Navigate says so in the application's error box.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr QStringView CompleteStatus = u"完成";

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    bool Silent() const { return m_silent; }
    void setSilent(bool silent);
    // The one host the hidden page may show pages from, and that lookups search: the program's
    // configured one unless set. The browser owns it and hands it to its engine.
    QString searchHost() const { return m_searchHost; }
    void setSearchHost(const QString &host);
    // How long a navigation may take before it is stopped.
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }
    void setTimeLimit(std::chrono::milliseconds limit);

    // Abandons any load in progress.
    void Stop();
    // Starts loading the address and returns at once; the page arrives later.
    void Navigate(const QUrl &address);
    void Navigate(const QString &address) { Navigate(QUrl(address)); }

    // The inner text of the body of the document the last completed load brought; empty when
    // that load brought no document, or one without a body.
    QString bodyText() const { return m_lastEnd.bodyText; }
    // How the last completed navigation ended.
    const NavigationEnd &navigationEnd() const { return m_lastEnd; }
    // The address of the current document.
    QUrl LocationURL() const;
    // Whether a load is under way (from Navigate until its completion is reported).
    bool isBusy() const { return m_busy; }

    // Loads the engine now, so that the first lookup does not wait for it; true when it is there.
    bool warmUp();

Q_SIGNALS:
    void StatusTextChange(QObject *ASender, const QString &Text);
    void NewWindow2(QObject *ASender, bool *Cancel);

private:
    BrowserEngine *engine(QString *error = nullptr);

    std::unique_ptr<BrowserEngine> m_engine;
    bool m_silent = false;
    bool m_busy = false;
    QString m_searchHost;
    std::chrono::milliseconds m_timeLimit;
    NavigationEnd m_lastEnd;
};
