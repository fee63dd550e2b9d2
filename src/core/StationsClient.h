// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "HttpTransport.h"
#include "StationFeed.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The national platform's feed of every station, downloaded once for a run and its hour: every
// lookup that asks while a download is under way waits for that one, and the feed in memory
// serves until the platform's next hour is due. Nothing is stored. Requests go through the
// proxy the system names, with the certificate checked as for any other host.
class StationsClient : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        enum class Outcome {
            Feed, // a feed read
            BadAnswer, // HTML, malformed JSON, another shape, too large
            ServiceError, // an HTTP error
            Unreachable, // a network error (a refusal, a certificate that does not hold)
            TimedOut, // no full answer within the time limit
        };
        Outcome outcome = Outcome::BadAnswer;
        std::shared_ptr<const StationFeed::Feed> feed;
        // A failure's sentence for the status bar; empty for a feed.
        QString message;
    };
    using Done = std::function<void(const Answer &)>;
    using Clock = std::function<QDateTime()>;

    // The feed is a few hundred kilobytes to 2 MiB: more than Open-Meteo's small answers take.
    static constexpr std::chrono::milliseconds DefaultTimeLimit{6'000};
    // An hour's figures are published about half an hour after it ends: the feed of 14:00
    // serves until 15:30, when 15:00 is due.
    static constexpr std::chrono::minutes NextHourDue{90};
    // A platform late with its next hour is not asked again at every lookup.
    static constexpr std::chrono::minutes AskAgainAfter{10};
    // Nor is one that has just failed.
    static constexpr std::chrono::minutes AfterFailure{1};

    // The transport is made at the first download.
    StationsClient(QUrl feed, TransportSource transport, QObject *parent = nullptr);
    ~StationsClient() override;

    void setTimeLimit(std::chrono::milliseconds limit);
    // The time the feed's hour is compared with (the system's, unless a test sets its own).
    void setClock(Clock clock);
    QDateTime now() const;
    const QUrl &address() const { return m_address; }

    // The current feed, from memory when it still serves; `done` is called once, from the event
    // loop, never from within the call, unless cancel() comes first. Returns the number cancel()
    // takes.
    quint64 fetch(Done done);
    void cancel(quint64 ticket);
    // How many downloads have been started.
    int downloads() const { return m_downloads; }

private:
    bool heldServes() const;
    void download();
    void onAnswer(const HttpTransport::Answer &reply);
    void onTimedOut();
    void settle(Answer answer);
    void deliver(quint64 ticket, Done done, const Answer &answer);

    QUrl m_address;
    TransportSource m_transportSource;
    std::unique_ptr<HttpTransport> m_transport; // made at the first download
    std::chrono::milliseconds m_timeLimit = DefaultTimeLimit;
    Clock m_clock;
    QTimer m_timer;
    bool m_downloading = false;
    int m_downloads = 0;
    quint64 m_nextTicket = 0;
    QList<std::pair<quint64, Done>> m_waiting;
    // Tickets not yet answered nor cancelled.
    QSet<quint64> m_pending;
    // The last download's answer and when it came.
    std::optional<Answer> m_held;
    QDateTime m_heldAt;
};
