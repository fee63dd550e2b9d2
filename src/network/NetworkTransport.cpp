// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "NetworkTransport.h"

#include "CertificateFile.h"
#include "EventLoopDelivery.h"
#include "HostText.h"
#include "Sentences.h"
#include "SystemProxy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

// Why the request got no answer, in a few words, for "无法连接 Open-Meteo（…）。".
QString networkReason(QNetworkReply::NetworkError error, const QUrl &address)
{
    // The address is the reply's, which after a redirect can name another host than the one asked.
    const QString host = HostText::of(address);
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return Sentences::networkHostNotFound(host);
    case QNetworkReply::ConnectionRefusedError:
        return Sentences::networkRefused(host);
    case QNetworkReply::RemoteHostClosedError:
        return Sentences::networkConnectionClosed(host);
    case QNetworkReply::TimeoutError:
        return Sentences::networkTimedOut(host);
    case QNetworkReply::SslHandshakeFailedError:
        return Sentences::networkCertificate(host);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        // No host is named here, since the request got no further than the proxy.
        return Sentences::networkProxyUnreachable();
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return Sentences::networkProxyLogin();
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return Sentences::networkDown();
    default:
        // HTTP error statuses land here too: a 404 arrives as ContentNotFoundError and puts 203 in
        // the sentence, while the answer's status still says 404.
        return Sentences::networkOtherError(int(error));
    }
}

} // namespace

NetworkTransport::NetworkTransport()
    : m_manager(std::make_unique<QNetworkAccessManager>())
{
    // The manager takes ownership of the factory.
    m_manager->setProxyFactory(new SystemProxy);
}

NetworkTransport::~NetworkTransport()
{
    // Done while m_manager, which owns the replies, still exists. The `done` of a request under
    // way is not called.
    abort();
}

void NetworkTransport::get(const QUrl &address, const QByteArray &userAgent, qint64 maxBytes, Done done)
{
    // One request at a time: a new one drops the one before it, without calling that one's `done`.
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
    // Set last, so a caller's header of the same name replaces the user agent or content type set
    // above.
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
        // The limit itself is allowed: with maxBytes 1000, 1000 bytes pass and 1001 end the
        // request.
        if (received > maxBytes && reply == m_reply) {
            // Must come before finish(): abort() counts m_request up, which would supersede an
            // answer already queued. It also disconnects the reply, so onFinished() cannot give a
            // second answer.
            abort();
            Answer answer;
            answer.tooLarge = true;
            finish(std::move(answer));
        }
    });
}

void NetworkTransport::abort()
{
    // Counted up even without a reply under way: an answer waiting in the event loop has already
    // left m_reply, and m_request is what its delivery was given to go by.
    ++m_request;
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Aborting says "finished" at once: no one listens any more.
        reply->disconnect(this);
        reply->abort();
        // Not deleted at once, because abort() can be called from the reply's own downloadProgress
        // signal.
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
    // Without an HTTP response the attribute is invalid and toInt() gives 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Read whether or not there was an error, so the body of an HTTP error response is kept as
    // well.
    answer.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        answer.networkFailure = networkReason(reply->error(), reply->url());
    finish(std::move(answer));
}

void NetworkTransport::finish(Answer answer)
{
    // Taken out of the member, so that a request made from within `done` can store its own in
    // m_done without touching the one being called.
    Done done = std::move(m_done);
    m_done = nullptr;
    // Always from the event loop: the caller may ask again from within `done`.
    deliverUnlessSuperseded(this, m_request, [done = std::move(done), answer = std::move(answer)] {
        if (done)
            done(answer);
    });
}
