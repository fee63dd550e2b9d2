// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "StationServer.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Serves one feed path over HTTPS with generated station rows or a deliberately bad answer. The
// constructor hands the certificate to the PageServer base and registers a handler, which calls
// answer() at once or after the set delay. answer() picks the body by the mode in force at that
// moment, not when the request came. Only the normal feed uses the bytes cached per hour, which
// setRows() and setHour() clear.
constexpr auto FeedPath = "/HourChangesPublish/GetAllAQIPublishLive";

QByteArray contentsOf(const QString &name)
{
    QFile file(QStringLiteral(LUMORA_TEST_SUPPORT_DIR "/") + name);
    // qFatal() ends the whole test program, so callers need no check for missing files.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

QSslConfiguration tlsFor(StationServer::Certificate certificate)
{
    const QString name =
        certificate == StationServer::Certificate::Trusted ? u"station-test"_s : u"untrusted-test"_s;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(contentsOf(name + u"-cert.pem"_s)));
    // The algorithm has to be named to decode the key, so both key files must hold elliptic-curve
    // keys.
    tls.setPrivateKey(QSslKey(contentsOf(name + u"-key.pem"_s), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // the clients show no certificate
    return tls;
}

} // namespace

StationServer::StationServer(Certificate certificate)
    : PageServer(tlsFor(certificate))
{
    handle(QString::fromLatin1(FeedPath), [this](const Request &, QTcpSocket *socket) {
        if (m_delay.count() == 0) {
            answer(socket);
            return;
        }
        // With the socket as the timer's context, the call is dropped if the socket is destroyed
        // during the delay, so answer() gets no dangling pointer.
        QTimer::singleShot(m_delay, socket, [this, socket] { answer(socket); });
    });
}

void StationServer::answer(QTcpSocket *socket)
{
    {
        const QDateTime time = hour();
        switch (m_answer) {
        case Answer::Feed:
            reply(socket, 200, "application/json; charset=utf-8", "\xEF\xBB\xBF" + feedBytes(time));
            return;
        case Answer::Html:
            reply(socket, 200, "text/html; charset=utf-8", PageServer::html(u"<p>系统维护中</p>"_s));
            return;
        case Answer::Malformed:
            // Needs at least one row: an empty list gives just "[]", shorter than the 40 bytes
            // taken off.
            reply(socket, 200, "application/json", StationRows::feed(m_rows, time).chopped(40));
            return;
        case Answer::OtherShape:
            reply(socket, 200, "application/json", "{\"Data\":" + StationRows::feed(m_rows, time) + "}");
            return;
        case Answer::TooLarge: {
            QByteArray body = StationRows::feed(m_rows, time);
            // 5 << 20 is 5,242,880 spaces, 5 MiB by themselves. Whitespace after the array is
            // still valid JSON, so the size alone is wrong.
            body.append(QByteArray(5 << 20, ' '));
            reply(socket, 200, "application/json", body);
            return;
        }
        case Answer::TooManyRows:
            // Copies the first row, so the rows must not be empty. Station codes come from the
            // index and still differ, from 1000A to 5096A.
            reply(socket, 200, "application/json",
                StationRows::feed(QList<StationRows::Row>(4097, m_rows.constFirst()), time));
            return;
        case Answer::ServerError:
            reply(socket, 503, "text/html", PageServer::html(u"<p>Service Unavailable</p>"_s));
            return;
        case Answer::Never:
            m_held << socket;
            return;
        }
    }
}

const QByteArray &StationServer::feedBytes(const QDateTime &hour)
{
    // An invalid hour marks an empty cache. Requests at 14:10 and 14:50 share one build; the first
    // after 15:00 makes a new one.
    if (!m_made.hour.isValid() || m_made.hour != hour)
        m_made = {hour, StationRows::feed(m_rows, hour)};
    return m_made.bytes;
}

StationServer::~StationServer()
{
    // The QPointer entries turn null when a socket is deleted earlier, so only those still there
    // are aborted.
    for (const auto &socket : std::as_const(m_held))
        if (socket)
            socket->abort();
}

QDateTime StationServer::hour() const
{
    if (m_hour.isValid())
        return m_hour;
    // Converted to China time before the minutes are dropped: 06:35 UTC is 14:35 there and gives
    // 14:00.
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(StationRows::chinaTime());
    return QDateTime(now.date(), QTime(now.time().hour(), 0), StationRows::chinaTime());
}

QString StationServer::feed() const
{
    return u"https://%1%2"_s.arg(host(), QString::fromLatin1(FeedPath));
}

int StationServer::downloads() const
{
    return int(requestsFor(QString::fromLatin1(FeedPath)).size());
}

QSslCertificate StationServer::trustedCertificate()
{
    return QSslCertificate(contentsOf(u"station-test-cert.pem"_s));
}

QString StationServer::trustedCertificateFile()
{
    return QStringLiteral(LUMORA_TEST_SUPPORT_DIR "/station-test-cert.pem");
}

void StationServer::trustInThisProcess()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(trustedCertificate());
    // The default configuration is a copy until set back here. Sockets that already exist keep
    // their old one, so this has to run before the clients connect.
    QSslConfiguration::setDefaultConfiguration(tls);
}
