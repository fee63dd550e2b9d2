// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "OpenMeteoClient.h"

#include "EventLoopDelivery.h"
#include "LumoraConfig.h"
#include "Sentences.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

// Turns a city name into an air-quality answer with two chained requests: the first reply gives a
// place, and the second address is built from it. fetch() resets the shared m_answer and starts
// the timer, request() sends, and onAnswer() picks the reader for a reply by m_state. Readings,
// failures and timeouts all end in finish(), which stops the timer and posts the callback.
// abandon() ends a fetch silently instead, and fetch() calls it first, so at most one is under
// way.
OpenMeteoClient::OpenMeteoClient(Endpoints endpoints, TransportSource transport, QObject *parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_transportSource(std::move(transport))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &OpenMeteoClient::onTimedOut);
}

OpenMeteoClient::OpenMeteoClient(const LookupSettings &settings, TransportSource transport, QObject *parent)
    : OpenMeteoClient({settings.geocoding, settings.airQuality}, std::move(transport), parent)
{
    m_timeLimit = settings.secondSourceTimeLimit;
}

OpenMeteoClient::~OpenMeteoClient()
{
    // The reply handler holds this, so the request is aborted while the members still exist; a
    // waiting callback is dropped, not called.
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
    if (m_transport)
        m_transport->abort();
    m_timer.stop();
    m_state = State::Idle;
    m_done = nullptr;
    // finish() posts its answer under the count of that moment. Raising the count makes such an
    // answer stale, even when the client is already idle and has nothing left to abort.
    ++m_fetch;
}

void OpenMeteoClient::fetch(const QString &city, OpenMeteo::Span span, Done done)
{
    abandon();
    m_span = span;
    m_done = std::move(done);
    m_answer = Answer();
    m_answer.city = city;
    // State and timer are set before request(), which fails at once when no transport can be made:
    // finish() then puts both back to idle, and setting them afterwards would leave the client
    // busy with no request out.
    m_state = State::FindingPlace;
    m_timer.start(m_timeLimit);
    request(OpenMeteo::geocodingAddress(m_endpoints.geocoding, city));
}

void OpenMeteoClient::request(const QUrl &address)
{
    if (!m_transport) {
        QString why;
        // An empty source is treated like one that gave nothing. m_transport then stays null, so
        // the next fetch tries again.
        m_transport = m_transportSource ? m_transportSource(&why) : nullptr;
        if (!m_transport) {
            fail(Answer::Outcome::Unreachable, Sentences::openMeteoUnusable(why));
            return;
        }
    }
    const QByteArray userAgent = "Lumora/" + QString::fromUtf16(LumoraConfig::Version).toUtf8();
    m_transport->get(
        address, userAgent, MaxAnswerBytes, [this](const HttpTransport::Answer &reply) { onAnswer(reply); });
}

void OpenMeteoClient::onAnswer(const HttpTransport::Answer &reply)
{
    if (reply.tooLarge) {
        fail(Answer::Outcome::BadAnswer, Sentences::openMeteoTooLarge());
        return;
    }
    // Looked at before networkFailure, so that a reply carrying both is told by its status.
    if (reply.status >= 400) {
        // The service says why in its error JSON; another server's error page says nothing.
        const auto read = OpenMeteo::readPlace(reply.body);
        const auto *fault = std::get_if<OpenMeteo::Fault>(&read);
        const bool said =
            fault && fault->kind == OpenMeteo::Fault::Kind::ServiceError && !fault->reason.isEmpty();
        fail(Answer::Outcome::ServiceError,
            said ? Sentences::openMeteoError(reply.status, fault->reason)
                 : Sentences::openMeteoError(reply.status));
        return;
    }
    if (!reply.networkFailure.isEmpty()) {
        fail(Answer::Outcome::Unreachable, Sentences::openMeteoUnreachable(reply.networkFailure));
        return;
    }
    if (m_state == State::FindingPlace)
        readPlace(reply.body);
    else
        readAirQuality(reply.body);
}

void OpenMeteoClient::readPlace(const QByteArray &body)
{
    const OpenMeteo::Read<OpenMeteo::Place> read = OpenMeteo::readPlace(body);
    // Each of the three kinds returns, so std::get below finds a Place.
    if (const auto *fault = std::get_if<OpenMeteo::Fault>(&read)) {
        switch (fault->kind) {
        case OpenMeteo::Fault::Kind::NoSuchPlace:
            fail(Answer::Outcome::NoSuchPlace, Sentences::openMeteoNoSuchPlace(m_answer.city));
            return;
        case OpenMeteo::Fault::Kind::ServiceError:
            fail(Answer::Outcome::ServiceError, Sentences::openMeteoError(fault->reason));
            return;
        case OpenMeteo::Fault::Kind::BadAnswer:
            fail(Answer::Outcome::BadAnswer, Sentences::openMeteoPlaceUnreadable(fault->reason));
            return;
        }
    }
    m_answer.place = std::get<OpenMeteo::Place>(read);
    // Changed before the request, since onAnswer() goes by it. The timer is not restarted: the
    // second request has only what the first left of the limit.
    m_state = State::ReadingAirQuality;
    request(OpenMeteo::airQualityAddress(m_endpoints.airQuality, *m_answer.place, m_span));
}

void OpenMeteoClient::readAirQuality(const QByteArray &body)
{
    std::optional<OpenMeteo::Fault> fault;
    // The index and the line are made for the current hour alone; a trend leaves both empty.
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
        fail(Answer::Outcome::ServiceError, Sentences::openMeteoError(fault->reason));
    } else {
        fail(Answer::Outcome::BadAnswer, Sentences::openMeteoAirUnreadable(fault->reason));
    }
}

void OpenMeteoClient::onTimedOut()
{
    if (m_state == State::Idle)
        return;
    if (m_transport)
        m_transport->abort();
    // Rounded to the nearest second: 1500 ms gives 2, 1499 ms gives 1.
    const auto seconds = (m_timeLimit.count() + 500) / 1000;
    fail(Answer::Outcome::TimedOut, Sentences::openMeteoTimedOut(seconds));
}

void OpenMeteoClient::fail(Answer::Outcome outcome, const QString &message)
{
    // The city, and the place if it was found, are kept, so a failure still tells what was asked.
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
    // The posted call takes the callback over; m_done is nulled because a moved-from std::function
    // has no specified content.
    Done done = std::move(m_done);
    m_done = nullptr;
    // Always from the event loop: the caller may start the next fetch from within `done`.
    deliverUnlessSuperseded(this, m_fetch, [done = std::move(done), answer = std::move(answer)] {
        if (done)
            done(answer);
    });
}
