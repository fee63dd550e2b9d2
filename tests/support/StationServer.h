// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "PageServer.h"
#include "StationRows.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <chrono>

// A stand-in of the national platform's station feed over HTTPS on 127.0.0.1, with a certificate
// of the tests' own (tests/support/station-test-cert.pem): the stand-in's cities of StationRows
// at the hour now, or the answer a test sets.
class StationServer : public PageServer
{
public:
    enum class Answer {
        Feed, // the rows, as the platform sends them (with a byte-order mark)
        Html, // a web page with 200
        Malformed, // JSON cut short
        OtherShape, // an object around the rows
        TooLarge, // more than 4 MiB
        TooManyRows, // more than 4,096 rows
        ServerError, // 503
        Never, // the request is never answered
    };
    // Whose certificate the server shows: the tests' own, or one nobody trusts.
    enum class Certificate { Trusted, Untrusted };

    explicit StationServer(Certificate certificate = Certificate::Trusted);
    ~StationServer() override;

    void setAnswer(Answer answer) { m_answer = answer; }
    // Each answer waits this long first.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void setRows(const QList<StationRows::Row> &rows)
    {
        m_rows = rows;
        m_made = {};
    }
    // The feed's hour; unset, the hour now in China, as the platform would have it.
    void setHour(const QDateTime &hour)
    {
        m_hour = hour;
        m_made = {};
    }
    QDateTime hour() const;
    // The feed's address.
    QString feed() const;
    // How many times the feed was asked for.
    int downloads() const;

    // The certificate the tests trust.
    static QSslCertificate trustedCertificate();
    // Makes this process trust it, as a system's own authority would be.
    static void trustInThisProcess();
    // The file of it, for a program started by a test (SSL_CERT_FILE).
    static QString trustedCertificateFile();

private:
    void answer(QTcpSocket *socket);

    Answer m_answer = Answer::Feed;
    std::chrono::milliseconds m_delay{0};
    QList<StationRows::Row> m_rows = StationRows::standIn();
    QDateTime m_hour;
    // The feed's bytes for the hour they were made for: a benchmark times the program reading
    // them, not this server writing a megabyte of JSON at each request.
    struct Made
    {
        QDateTime hour;
        QByteArray bytes;
    };
    Made m_made;
    const QByteArray &feedBytes(const QDateTime &hour);
    QList<QPointer<QTcpSocket>> m_held;
};
