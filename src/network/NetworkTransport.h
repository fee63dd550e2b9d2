// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "HttpTransport.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// HttpTransport on Qt Network, with the system's proxy settings.
class NetworkTransport : public QObject, public HttpTransport
{
    Q_OBJECT

public:
    NetworkTransport();
    ~NetworkTransport() override;

    void get(const QUrl &address, const QByteArray &userAgent, qint64 maxBytes, Done done) override;
    void post(const QUrl &address, const QByteArray &userAgent,
        const QList<QPair<QByteArray, QByteArray>> &headers, qint64 maxBytes, Done done) override;
    void abort() override;

private:
    // A request for `address`, sent as Lumora.
    static QNetworkRequest requestFor(const QUrl &address, const QByteArray &userAgent);
    void send(QNetworkReply *reply, qint64 maxBytes, Done done);
    void onFinished(QNetworkReply *reply);
    // Ends the request with `answer`, from the event loop.
    void finish(Answer answer);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    Done m_done;
    // Counts requests, so that an answer posted for a request since dropped is not delivered.
    quint64 m_request = 0;
};
