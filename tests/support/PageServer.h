// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QSslConfiguration;
class QTcpSocket;

// An HTTP server on 127.0.0.1 for tests: Qt's HTTP server parses the requests, handlers decide
// what goes back on the socket (a page, a redirect, half a page, nothing at all).
class PageServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool post = false; // a POST, else a GET
        // The value of a request header (names compared without regard to case).
        QByteArray header(QByteArrayView name) const
        {
            for (const auto &[key, value] : headers)
                if (name.compare(key, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
        // The decoded value of one query key.
        QString value(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    };
    using Handler = std::function<void(const Request &, QTcpSocket *)>;

    PageServer();
    // The same over HTTPS with the configuration's certificate and key.
    explicit PageServer(const QSslConfiguration &tls);

    // host:port, as the window takes its search host.
    QString host() const;

    // Serves a fixed body on a path (any query).
    void serve(const QString &path, const QByteArray &body,
        const QByteArray &contentType = "text/html; charset=utf-8");
    void handle(const QString &path, Handler handler);
    // Serves the search path: the page for each search term ("wd") comes from `page`.
    void serveSearch(std::function<QByteArray(const QString &wd)> page);

    QList<Request> requestsFor(const QString &path) const;

    // Writes one complete response.
    static void reply(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
        const QList<QPair<QByteArray, QByteArray>> &headers = {});
    static QByteArray html(const QString &body);
    // A port on 127.0.0.1 where nothing listens: a connection to it is refused at once.
    static quint16 closedPort();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers;
    QList<Request> m_requests;
};
