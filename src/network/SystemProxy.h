// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QMutex>
#include <QNetworkProxyFactory>

struct pxProxyFactory_;

// The system's proxy for each request (https_proxy, http_proxy, no_proxy, the desktop's setting, a
// PAC file), as libproxy reads it, for one transport's requests alone. Qt's application-wide switch
// (QNetworkProxyFactory::setUseSystemConfiguration) would also change how Qt WebEngine picks the
// hidden page's proxy, which already follows the system by itself.
//
// libproxy is asked here, on the thread that asks for the proxy, rather than through Qt's
// QNetworkProxyFactory::systemProxyForQuery: Qt asks it on a thread of its own that it starts at
// the first query and keeps until the process ends. That thread's own data is freed by the thread
// as it exits, after the process has begun to end, so at every exit the process raced its own
// helper thread. The libproxy session here is made at the first query and closed with the factory.
class SystemProxy : public QNetworkProxyFactory
{
public:
    SystemProxy() = default;
    ~SystemProxy() override;
    SystemProxy(const SystemProxy &) = delete;
    SystemProxy &operator=(const SystemProxy &) = delete;

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

private:
    // libproxy may run a PAC file's script, which must not run on two threads at once.
    QMutex m_mutex;
    pxProxyFactory_ *m_libproxy = nullptr; // made at the first query
};
