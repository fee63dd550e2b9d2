// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "PageServer.h"

#include <QHttpServerRequest>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

// Listens on a local port, records each request and passes it to the handler registered for its
// path. Handlers write to the socket themselves, mostly through reply(), and serve() and
// serveSearch() are handlers made from a fixed body or a function. A path without a handler falls
// through to missingHandler(), which answers 404. Both constructors start listening at once, so
// host() is valid from then on, while handlers can be added later.
PageServer::PageServer()
{
    m_port = listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
}

PageServer::PageServer(const QSslConfiguration &tls)
{
    // Comes before listen(), which needs the TLS configuration to open an HTTPS port.
    sslSetup(tls);
    // Port 0 lets the system pick a free one, so servers can run side by side.
    m_port = listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
}

QString PageServer::host() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

void PageServer::serve(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    handle(path,
        [body, contentType](const Request &, QTcpSocket *socket) { reply(socket, 200, contentType, body); });
}

void PageServer::handle(const QString &path, Handler handler)
{
    // A second handler for the same path replaces the first.
    m_handlers.insert(path, std::move(handler));
}

void PageServer::serveSearch(std::function<QByteArray(const QString &)> page)
{
    handle(u"/s"_s, [page = std::move(page)](const Request &request, QTcpSocket *socket) {
        reply(socket, 200, "text/html; charset=utf-8", page(request.value(u"wd"_s)));
    });
}

QList<PageServer::Request> PageServer::requestsFor(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

void PageServer::reply(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // The length counts bytes, not characters. no-store keeps a browser from answering a repeated
    // request from its cache, where requestsFor() would not see it.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\n";
    for (const auto &[key, value] : headers)
        head += key + ": " + value + "\r\n";
    socket->write(head + "\r\n" + body);
}

quint16 PageServer::closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Read while the server still listens; its destructor then frees the port.
    return server.serverPort();
}

QByteArray PageServer::html(const QString &body)
{
    return (u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>"_s + body +
        u"</body></html>"_s)
        .toUtf8();
}

bool PageServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const Request r{request.url().path(), QUrlQuery(request.url()), request.headers(),
        request.method() == QHttpServerRequest::Method::Post};
    // Recorded before the handler is looked up, so requestsFor() also finds requests that end in
    // 404.
    m_requests.append(r);
    const auto it = m_handlers.constFind(r.path);
    if (it == m_handlers.constEnd())
        return false;
    (*it)(r, socket);
    return true;
}

void PageServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    reply(socket, 404, "text/html", "<html><body>not found</body></html>");
}
