// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "OpenMeteoClient.h"

#include "LumoraConfig.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

// The system's proxy for each request, for this client's requests alone. Qt's application-wide
// switch (QNetworkProxyFactory::setUseSystemConfiguration) would also change how Qt WebEngine
// picks the hidden page's proxy, which already follows the system by itself.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

QString hostOf(const QUrl &address)
{
    return address.port() < 0 ? address.host() : u"%1:%2"_s.arg(address.host()).arg(address.port());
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

OpenMeteoClient::OpenMeteoClient(Endpoints endpoints, QObject *parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &OpenMeteoClient::onTimedOut);
}

OpenMeteoClient::~OpenMeteoClient()
{
    abandon();
}

void OpenMeteoClient::setTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimit = limit;
}

void OpenMeteoClient::fetchCurrent(const QString &city, Done done)
{
    fetch(city, OpenMeteo::Span::Current, std::move(done));
}

void OpenMeteoClient::fetchTrend(const QString &city, Done done)
{
    fetch(city, OpenMeteo::Span::Trend, std::move(done));
}

void OpenMeteoClient::abandon()
{
    dropReply();
    m_timer.stop();
    m_state = State::Idle;
    m_done = nullptr;
    ++m_fetch;
}

QNetworkAccessManager &OpenMeteoClient::manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setProxyFactory(new SystemProxyFactory);
    }
    return *m_manager;
}

void OpenMeteoClient::fetch(const QString &city, OpenMeteo::Span span, Done done)
{
    abandon();
    m_span = span;
    m_done = std::move(done);
    m_answer = Answer();
    m_answer.city = city;
    m_state = State::FindingPlace;
    m_timer.start(m_timeLimit);
    request(OpenMeteo::geocodingAddress(m_endpoints.geocoding, city));
}

void OpenMeteoClient::request(const QUrl &address)
{
    QNetworkRequest request(address);
    request.setHeader(
        QNetworkRequest::UserAgentHeader, u"Lumora/%1"_s.arg(QString::fromUtf16(LumoraConfig::Version)));
    request.setRawHeader("Accept", "application/json");
    m_reply = manager().get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, &OpenMeteoClient::onFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > MaxAnswerBytes && reply == m_reply) {
            dropReply();
            fail(Answer::Outcome::BadAnswer, u"Open-Meteo 的回答过大，无法读取。"_s);
        }
    });
}

void OpenMeteoClient::dropReply()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Aborting says "finished" at once: no one listens any more.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void OpenMeteoClient::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || sender() != reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status >= 400) {
        // The service says why in its error JSON; another server's error page says nothing.
        const auto read = OpenMeteo::readPlace(body);
        const auto *fault = std::get_if<OpenMeteo::Fault>(&read);
        const bool said =
            fault && fault->kind == OpenMeteo::Fault::Kind::ServiceError && !fault->reason.isEmpty();
        fail(Answer::Outcome::ServiceError,
            said ? u"Open-Meteo 返回错误 %1：%2。"_s.arg(status).arg(fault->reason)
                 : u"Open-Meteo 返回错误 %1。"_s.arg(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(Answer::Outcome::Unreachable,
            u"无法连接 Open-Meteo（%1）。"_s.arg(networkReason(reply->error(), reply->url())));
        return;
    }
    if (m_state == State::FindingPlace)
        readPlace(body);
    else
        readAirQuality(body);
}

void OpenMeteoClient::readPlace(const QByteArray &body)
{
    const OpenMeteo::Read<OpenMeteo::Place> read = OpenMeteo::readPlace(body);
    if (const auto *fault = std::get_if<OpenMeteo::Fault>(&read)) {
        switch (fault->kind) {
        case OpenMeteo::Fault::Kind::NoSuchPlace:
            fail(Answer::Outcome::NoSuchPlace, u"Open-Meteo 没有找到“%1”。"_s.arg(m_answer.city));
            return;
        case OpenMeteo::Fault::Kind::ServiceError:
            fail(Answer::Outcome::ServiceError, u"Open-Meteo 返回错误：%1。"_s.arg(fault->reason));
            return;
        case OpenMeteo::Fault::Kind::BadAnswer:
            fail(Answer::Outcome::BadAnswer, u"Open-Meteo 的地点回答无法读取（%1）。"_s.arg(fault->reason));
            return;
        }
    }
    m_answer.place = std::get<OpenMeteo::Place>(read);
    m_state = State::ReadingAirQuality;
    request(OpenMeteo::airQualityAddress(m_endpoints.airQuality, *m_answer.place, m_span));
}

void OpenMeteoClient::readAirQuality(const QByteArray &body)
{
    std::optional<OpenMeteo::Fault> fault;
    if (m_span == OpenMeteo::Span::Current) {
        const auto read = OpenMeteo::readCurrent(body);
        if (const auto *sample = std::get_if<OpenMeteo::Sample>(&read)) {
            m_answer.samples = {*sample};
            // The reader gives no sample without a value, so there is an index.
            m_answer.index = ChinaAqi::compute(sample->values);
            m_answer.line = OpenMeteo::readingLine(m_answer.city, *sample, *m_answer.index);
        } else {
            fault = std::get<OpenMeteo::Fault>(read);
        }
    } else {
        const auto read = OpenMeteo::readHourly(body);
        if (const auto *samples = std::get_if<QList<OpenMeteo::Sample>>(&read))
            m_answer.samples = *samples;
        else
            fault = std::get<OpenMeteo::Fault>(read);
    }
    if (!fault) {
        m_answer.outcome = Answer::Outcome::Reading;
        finish(m_answer);
    } else if (fault->kind == OpenMeteo::Fault::Kind::ServiceError) {
        fail(Answer::Outcome::ServiceError, u"Open-Meteo 返回错误：%1。"_s.arg(fault->reason));
    } else {
        fail(Answer::Outcome::BadAnswer, u"Open-Meteo 的空气质量回答无法读取（%1）。"_s.arg(fault->reason));
    }
}

void OpenMeteoClient::onTimedOut()
{
    if (m_state == State::Idle)
        return;
    dropReply();
    const auto seconds = (m_timeLimit.count() + 500) / 1000;
    fail(Answer::Outcome::TimedOut, u"Open-Meteo 没有在 %1 秒内回答。"_s.arg(seconds));
}

void OpenMeteoClient::fail(Answer::Outcome outcome, const QString &message)
{
    Answer answer = m_answer;
    answer.outcome = outcome;
    answer.message = message;
    answer.samples.clear();
    answer.index.reset();
    answer.line.clear();
    finish(std::move(answer));
}

void OpenMeteoClient::finish(Answer answer)
{
    m_timer.stop();
    m_state = State::Idle;
    Done done = std::move(m_done);
    m_done = nullptr;
    const quint64 fetch = m_fetch;
    // Always from the event loop: the caller may start the next fetch from within `done`.
    QMetaObject::invokeMethod(
        this,
        [this, fetch, done = std::move(done), answer = std::move(answer)] {
            if (fetch == m_fetch && done)
                done(answer);
        },
        Qt::QueuedConnection);
}
