// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "SystemProxy.h"

#include <QUrl>

#include <proxy.h>

using namespace Qt::StringLiterals;

namespace {

// The proxies for libproxy's answer, in its order, as Qt's own system query makes them: a direct
// connection last when the answer names none.
QList<QNetworkProxy> proxiesOf(const QList<QUrl> &answer)
{
    QList<QNetworkProxy> proxies;
    bool direct = false;
    for (const QUrl &url : answer) {
        const QString scheme = url.scheme();
        QNetworkProxy::ProxyType type;
        if (scheme == "http"_L1) {
            type = QNetworkProxy::HttpProxy;
        } else if (scheme == "socks"_L1 || scheme == "socks5"_L1) {
            type = QNetworkProxy::Socks5Proxy;
        } else if (scheme == "direct"_L1) {
            type = QNetworkProxy::NoProxy;
            direct = true;
        } else {
            continue; // a kind Qt Network cannot use (socks4, https …)
        }
        proxies.append(QNetworkProxy(type, url.host(QUrl::EncodeUnicode), quint16(url.port(0)),
            url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded)));
    }
    if (!direct)
        proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
    return proxies;
}

} // namespace

SystemProxy::~SystemProxy()
{
    if (m_libproxy)
        px_proxy_factory_free(m_libproxy);
}

QList<QNetworkProxy> SystemProxy::queryProxy(const QNetworkProxyQuery &query)
{
    // The transport asks only for its requests' addresses.
    if (query.queryType() != QNetworkProxyQuery::UrlRequest)
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    QList<QUrl> answer;
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_libproxy)
            m_libproxy = px_proxy_factory_new();
        char **proxies = m_libproxy
            ? px_proxy_factory_get_proxies(m_libproxy, query.url().toEncoded().constData())
            : nullptr;
        for (char **proxy = proxies; proxy && *proxy; ++proxy)
            answer.append(QUrl::fromEncoded(*proxy));
        if (proxies)
            px_proxy_factory_free_proxies(proxies);
    }
    return proxiesOf(answer);
}
