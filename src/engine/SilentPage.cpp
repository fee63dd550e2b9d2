// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "SilentPage.h"

#include "AddressPolicy.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

SilentPage::SilentPage(QWebEngineProfile *profile, QString searchHost, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_searchHost(std::move(searchHost))
{
    QWebEngineSettings *s = settings();
    // window.open reaches createWindow(), where the new-window event refuses it.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    // Nobody sees the page: pictures, icons and prefetches only cost time.
    s->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    // Less of the engine within the page's reach.
    s->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    // WebRTC would otherwise name the machine's local addresses to the page.
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // Pages that use localStorage fail without it; the off-the-record profile keeps it in memory.
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    // mailto: and other unknown schemes would otherwise go to the desktop's handlers.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    refuseRequests();
}

void SilentPage::setSearchHost(const QString &host)
{
    m_searchHost = host;
    const QList<SilentPage *> windows = findChildren<SilentPage *>(Qt::FindDirectChildrenOnly);
    for (SilentPage *window : windows)
        window->setSearchHost(host);
}

void SilentPage::refuseRequests()
{
    // In Qt 6 these are signals; left unanswered, some stay pending for ever, so each gets an
    // explicit refusal.
    connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &error) {
        auto refused = error;
        refused.rejectCertificate();
    });
    connect(this, &QWebEnginePage::authenticationRequired, this,
        [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
        [](const QUrl &, QAuthenticator *authenticator, const QString &) {
            *authenticator = QAuthenticator();
        });
    connect(
        this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
        [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
        [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
        [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
        [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
}

bool SilentPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame) {
        // The main frame shows the search host's pages (its redirects within the host included)
        // and the empty page, nothing else: a page that sends itself elsewhere stays where it
        // is, and a redirect elsewhere ends the load without a document.
        const bool allowed = AddressPolicy::mainFrameMayShow(url, m_searchHost);
        if (m_mainFrameHandler)
            return m_mainFrameHandler(url, type, allowed) && allowed;
        return allowed;
    }
    // Frames may only move between web pages. One sent to mailto: or another scheme the engine
    // hands to the desktop would otherwise leave the page. A frame's redirect is judged here
    // before the engine follows it; RequestGuard only hears of it afterwards.
    const QString scheme = url.scheme();
    if (scheme != u"http" && scheme != u"https" && scheme != u"about" && scheme != u"data")
        return false;
    return AddressPolicy::mayRequest(url, m_searchHost);
}

QWebEnginePage *SilentPage::createWindow(WebWindowType)
{
    if (!m_allowNewWindow || !m_allowNewWindow())
        return nullptr;
    auto *window = new SilentPage(profile(), m_searchHost, this);
    window->setSilent(m_silent);
    window->setNewWindowHandler(m_allowNewWindow);
    connect(window, &QWebEnginePage::windowCloseRequested, window, &QObject::deleteLater);
    return window;
}

QStringList SilentPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    return {};
}

void SilentPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!m_silent)
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool SilentPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // A leave-page question arrives here too; the answer "yes" lets the browser move on.
    if (m_silent)
        return true;
    return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool SilentPage::javaScriptPrompt(
    const QUrl &securityOrigin, const QString &msg, const QString &defaultValue, QString *result)
{
    if (m_silent)
        return false;
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void SilentPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // Pages' console output is not ours to print.
}
