#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Keeps every request the engine makes for the hidden page (pages, frames, scripts, fetch and
// XMLHttpRequest, WebSocket handshakes, pictures, beacons, prefetches), redirects included, off
// the user's own machine and network: a request to an address that names loopback, a private or
// link-local network, or the machine itself (AddressPolicy) is blocked before it leaves, unless
// it goes to the search host itself.
//
// What it cannot catch: a name that resolves to such an address (an entry in /etc/hosts, a
// public name whose DNS answer is 127.0.0.1 or 192.168.x.x) passes, since the engine resolves
// names after this look; and connections the engine opens without a request, such as a
// preconnect, never come here.
class RequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setSearchHost(const QString &host) { m_searchHost = host; }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QString m_searchHost;
};
