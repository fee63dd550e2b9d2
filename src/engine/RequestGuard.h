// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Keeps every request the engine makes for the hidden page (pages, frames, scripts, fetch and
// XMLHttpRequest, WebSocket handshakes, pictures, beacons, prefetches) off the user's own machine
// and networks: a request to an address that names loopback, a private or link-local network,
// or the machine itself (AddressPolicy) is blocked before it leaves, unless it goes to the
// search host itself.
//
// What it cannot catch:
// - a name that resolves to such an address (an entry in /etc/hosts, a public name whose DNS
//   answer is 127.0.0.1 or 192.168.x.x): the engine resolves names after this look;
// - in time, a redirect to such an address: Qt WebEngine 6.4 hands the redirect to the network
//   before it asks the interceptor, so the blocked request may already be on its way. Frames'
//   redirects are judged beforehand by SilentPage::acceptNavigationRequest; for the rest, and
//   for names, the engine's own Private Network Access check (prepareWebEngine()) stops a public
//   page's requests to private and local addresses, after an OPTIONS preflight to the target.
class RequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit RequestGuard(QString searchHost)
        : m_searchHost(std::move(searchHost))
    { }

    // Requests are judged on the thread the browser lives on, so the host changes between them.
    void setSearchHost(const QString &host) { m_searchHost = host; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QString m_searchHost;
};
