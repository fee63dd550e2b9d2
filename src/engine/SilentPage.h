// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QWebEnginePage>

#include <functional>

// The hidden browser's page. It owns every policy of the engine: while silent, nothing a page
// does reaches the user — no JavaScript dialog, leave-page question, certificate, login or
// permission prompt, file chooser, download or new window. The page's scripts come from a public
// page and the engine gets no security updates, so the page can do little more than put text
// into its own body: its main frame stays on the search host, and there is no WebAssembly (see
// prepareWebEngine()), clipboard, autoplay, WebGL, accelerated canvas or WebRTC on local
// interfaces.
class SilentPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // `searchHost` is the one host whose pages the main frame may show
    // (AddressPolicy::mainFrameMayShow), for the windows this page opens too. It is the
    // browser's, read at each request, and outlives the page.
    SilentPage(QWebEngineProfile *profile, const QString &searchHost, QObject *parent = nullptr);

    void setSilent(bool silent) { m_silent = silent; }

    // Asked whenever a page wants a window of its own; returning true cancels it. A window that
    // is not cancelled gets a page of its own, as hidden as this one, that lives until the page
    // closes it or this page goes.
    void setNewWindowHandler(std::function<bool()> handler) { m_newWindowHandler = std::move(handler); }

Q_SIGNALS:
    // A main-frame navigation that the page is about to follow (redirects included).
    void mainFrameNavigation(const QUrl &url, QWebEnginePage::NavigationType type);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(
        FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
        QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
        const QString &sourceID) override;

private:
    void refuseRequests();

    bool m_silent = false;
    const QString &m_searchHost;
    std::function<bool()> m_newWindowHandler;
};
