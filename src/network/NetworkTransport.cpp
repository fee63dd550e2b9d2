// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "NetworkTransport.h"

#include "CertificateFile.h"
#include "HostText.h"
#include "SystemProxy.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

QString hostOf(const QUrl &address)
{
    return HostText::of(address);
}

// Why the request got no answer, in a few words, for "无法连接 Open-Meteo（…）。".
QString networkReason(QNetworkReply::NetworkError error, const QUrl &address)
{
    const QString host = hostOf(address);
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return u"找不到服务器 %1"_s.arg(host);
    case QNetworkReply::ConnectionRefusedError:
        return u"服务器 %1 拒绝了连接"_s.arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return u"与服务器 %1 的连接中断了"_s.arg(host);
    case QNetworkReply::TimeoutError:
        return u"连接服务器 %1 超时"_s.arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return u"服务器 %1 的证书有问题"_s.arg(host);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return u"代理服务器无法连接"_s;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return u"代理服务器要求登录"_s;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return u"网络不通"_s;
    default:
        return u"网络错误 %1"_s.arg(int(error));
    }
}

} // namespace

NetworkTransport::NetworkTransport()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setProxyFactory(new SystemProxy);
}

NetworkTransport::~NetworkTransport()
{
    abort();
}

void NetworkTransport::get(const QUrl &address, const QByteArray &userAgent, qint64 maxBytes, Done done)
{
    abort();
    QNetworkRequest request = requestFor(address, userAgent);
    request.setRawHeader("Accept", "application/json");
    send(m_manager->get(request), maxBytes, std::move(done));
}

void NetworkTransport::post(const QUrl &address, const QByteArray &userAgent,
    const QList<QPair<QByteArray, QByteArray>> &headers, qint64 maxBytes, Done done)
{
    abort();
    QNetworkRequest request = requestFor(address, userAgent);
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    send(m_manager->post(request, QByteArray()), maxBytes, std::move(done));
}

QNetworkRequest NetworkTransport::requestFor(const QUrl &address, const QByteArray &userAgent)
{
    // Before the request takes the default TLS configuration.
    if (address.scheme() == "https"_L1)
        CertificateFile::trustOnce();
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    return request;
}

void NetworkTransport::send(QNetworkReply *sent, qint64 maxBytes, Done done)
{
    m_done = std::move(done);
    m_reply = sent;
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes && reply == m_reply) {
            abort();
            Answer answer;
            answer.tooLarge = true;
            finish(std::move(answer));
        }
    });
}

void NetworkTransport::abort()
{
    ++m_request;
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Aborting says "finished" at once: no one listens any more.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void NetworkTransport::onFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        answer.networkFailure = networkReason(reply->error(), reply->url());
    finish(std::move(answer));
}

void NetworkTransport::finish(Answer answer)
{
    Done done = std::move(m_done);
    m_done = nullptr;
    const quint64 request = m_request;
    // Always from the event loop: the caller may ask again from within `done`.
    QMetaObject::invokeMethod(
        this,
        [this, request, done = std::move(done), answer = std::move(answer)] {
            if (request == m_request && done)
                done(answer);
        },
        Qt::QueuedConnection);
}
