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
    // (AddressPolicy::mainFrameMayShow), for the windows this page opens too.
    SilentPage(QWebEngineProfile *profile, QString searchHost, QObject *parent = nullptr);

    void setSilent(bool silent) { m_silent = silent; }
    // Another search host, for this page and the windows it has opened.
    void setSearchHost(const QString &host);

    // Asked whenever a page wants a window of its own; returning true allows it. A window that
    // is allowed gets a page of its own, as hidden as this one, that lives until the page closes
    // it or this page goes.
    void setNewWindowHandler(std::function<bool()> allow) { m_allowNewWindow = std::move(allow); }

    // Told of every main-frame navigation (redirects included) once the policy has judged it:
    // `allowed` says whether the policy lets it go. Returning false refuses an allowed one too.
    using MainFrameHandler = std::function<bool(const QUrl &url, NavigationType type, bool allowed)>;
    void setMainFrameHandler(MainFrameHandler handler) { m_mainFrameHandler = std::move(handler); }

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
    QString m_searchHost;
    std::function<bool()> m_allowNewWindow;
    MainFrameHandler m_mainFrameHandler;
};
