// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "ChinaAqi.h"
#include "HttpTransport.h"
#include "LookupSettings.h"
#include "OpenMeteo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The second source of a reading: finds the city with Open-Meteo's geocoding service, then asks
// its air-quality service for the place. One fetch at a time; a new one replaces the one under
// way. Requests go through the proxy the system names (https_proxy, http_proxy and no_proxy, or
// the desktop's setting). Nothing is contacted before the first fetch.
class OpenMeteoClient : public QObject
{
    Q_OBJECT

public:
    // The two services' addresses; the program's own come from LookupSettings.
    struct Endpoints
    {
        QUrl geocoding;
        QUrl airQuality;
    };

    struct Answer
    {
        enum class Outcome {
            Reading, // a place and its figures
            NoSuchPlace, // geocoding knows no place in China by that name
            ServiceError, // an HTTP error, or the service's error JSON
            BadAnswer, // HTML, malformed JSON, an unexpected shape, no values
            Unreachable, // a network error
            TimedOut, // no full answer within the time limit
        };
        Outcome outcome = Outcome::BadAnswer;
        QString city;
        // A failure's sentence for the status bar ("Open-Meteo 没有找到“某地”。"); empty for a reading.
        QString message;
        // The place the figures are for, once geocoding found it.
        std::optional<OpenMeteo::Place> place;
        // fetchCurrent: the one current hour; fetchTrend: the hourly series.
        QList<OpenMeteo::Sample> samples;
        // fetchCurrent's reading: its index and its results-area line.
        std::optional<ChinaAqi::Index> index;
        QString line;
    };
    using Done = std::function<void(const Answer &)>;

    // An answer larger than this is not one of the services' (theirs are a few kilobytes).
    static constexpr qint64 MaxAnswerBytes = 1 << 20;

    // The transport is made at the first fetch. The time limit, for both requests of a fetch
    // together, is the settings' (LookupSettings::secondSourceTimeLimit) unless set.
    OpenMeteoClient(Endpoints endpoints, TransportSource transport, QObject *parent = nullptr);
    // At the settings' addresses, within their time limit.
    OpenMeteoClient(const LookupSettings &settings, TransportSource transport, QObject *parent = nullptr);
    ~OpenMeteoClient() override;

    void setTimeLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }
    const Endpoints &endpoints() const { return m_endpoints; }

    // The current hour's reading for a city; `done` is called once, from the event loop, never
    // from within the call, unless the fetch is abandoned or replaced.
    void fetchCurrent(const QString &city, Done done);
    // The hourly series from the start of yesterday to the end of tomorrow, as fetchCurrent.
    void fetchTrend(const QString &city, Done done);
    // Drops the fetch under way; its `done` is never called.
    void abandon();
    bool busy() const { return m_state != State::Idle; }

private:
    enum class State { Idle, FindingPlace, ReadingAirQuality };

    void fetch(const QString &city, OpenMeteo::Span span, Done done);
    void request(const QUrl &address);
    void onAnswer(const HttpTransport::Answer &reply);
    void onTimedOut();
    void readPlace(const QByteArray &body);
    void readAirQuality(const QByteArray &body);
    // Ends the fetch with `answer`, delivered from the event loop.
    void finish(Answer answer);
    void fail(Answer::Outcome outcome, const QString &message);

    Endpoints m_endpoints;
    std::chrono::milliseconds m_timeLimit = LookupSettings::SecondSourceTimeLimit;
    TransportSource m_transportSource;
    std::unique_ptr<HttpTransport> m_transport; // made at the first fetch
    State m_state = State::Idle;
    OpenMeteo::Span m_span = OpenMeteo::Span::Current;
    Answer m_answer;
    Done m_done;
    QTimer m_timer;
    // Counts fetches, so that an answer posted for a fetch since dropped is not delivered.
    quint64 m_fetch = 0;
};
