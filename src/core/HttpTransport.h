// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// HTTP for the second source's client: one GET at a time. The program's transport is Qt Network
// in a plugin (src/network), loaded at the first request, so that a start of the program and a
// lookup through the search page never load Qt Network and its libraries (Kerberos, libproxy,
// Brotli); this header is all the two sides share.
class HttpTransport
{
public:
    struct Answer
    {
        // The HTTP status; 0 when no answer came.
        int status = 0;
        QByteArray body;
        // Why the exchange failed on the network ("找不到服务器 host"); empty when it did not.
        QString networkFailure;
        // The body grew past the limit given to get(); it was not read further.
        bool tooLarge = false;
    };
    using Done = std::function<void(const Answer &)>;

    virtual ~HttpTransport() = default;

    // Asks for `address` (accepting JSON) and returns at once. `done` is called once, from the event loop,
    // unless abort() or a newer get() comes first. The system's proxy settings apply.
    virtual void get(const QUrl &address, const QByteArray &userAgent, qint64 maxBytes, Done done) = 0;
    // The same as a POST with an empty body and these request headers (the national platform's
    // feed is asked so).
    virtual void post(const QUrl &address, const QByteArray &userAgent,
        const QList<QPair<QByteArray, QByteArray>> &headers, qint64 maxBytes, Done done) = 0;
    // Drops the request under way: its `done` is never called.
    virtual void abort() = 0;
};

// Makes a transport, or returns nullptr with the sentence that says why there is none.
using TransportSource = std::function<std::unique_ptr<HttpTransport>(QString *error)>;

// The plugin's entry point.
class HttpTransportFactory
{
public:
    virtual ~HttpTransportFactory() = default;
    virtual std::unique_ptr<HttpTransport> create() = 0;
};

#define HttpTransportFactory_iid "com.example.lumora.HttpTransportFactory/2"
Q_DECLARE_INTERFACE(HttpTransportFactory, HttpTransportFactory_iid)
