// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "StationsClient.h"

#include "LumoraConfig.h"
#include "Sentences.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

// Shares one download of the station feed among the lookups that ask while it runs, and answers
// later ones from the held answer for as long as it serves. A lookup gets a ticket and is either
// delivered from m_held or put in m_waiting, starting a download if none is under way. onAnswer(),
// onTimedOut() and a missing transport all end in settle(), which replaces m_held and empties
// m_waiting. Deliveries are queued and check m_pending first, so a cancelled ticket gets no call.
StationsClient::StationsClient(QUrl feed, TransportSource transport, QObject *parent)
    : QObject(parent)
    , m_address(std::move(feed))
    , m_transportSource(std::move(transport))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &StationsClient::onTimedOut);
}

StationsClient::~StationsClient()
{
    if (m_transport)
        m_transport->abort();
}

void StationsClient::setTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimit = limit;
}

void StationsClient::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime StationsClient::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

quint64 StationsClient::fetch(Done done)
{
    // Tickets start at 1, which leaves 0 free for a caller to mean that it holds none.
    const quint64 ticket = ++m_nextTicket;
    m_pending.insert(ticket);
    if (!m_downloading && heldServes()) {
        deliver(ticket, std::move(done), *m_held);
        return ticket;
    }
    // Appended before download(), because a missing transport makes download() settle at once, and
    // settle() answers only what is already in m_waiting.
    m_waiting.append({ticket, std::move(done)});
    if (!m_downloading)
        download();
    return ticket;
}

void StationsClient::cancel(quint64 ticket)
{
    // This also stops a delivery that deliver() has already queued; the next line covers a lookup
    // whose download is still running.
    m_pending.remove(ticket);
    m_waiting.removeIf([ticket](const auto &waiting) { return waiting.first == ticket; });
    // The download goes on for the next lookup: the feed is the same for every city.
}

bool StationsClient::heldServes() const
{
    if (!m_held)
        return false;
    const QDateTime time = now();
    const auto since = [&time](const QDateTime &then, std::chrono::minutes span) {
        return then.msecsTo(time) < std::chrono::milliseconds(span).count();
    };
    // A failure is held too, but only for AfterFailure, counted from when it came.
    if (m_held->outcome != Answer::Outcome::Feed)
        return since(m_heldAt, AfterFailure);
    // Either condition is enough. A 14:00 feed serves until 15:30; if a download at 15:40 still
    // brings 14:00, the second condition keeps it until 15:50.
    return since(m_held->feed->hour, NextHourDue) || since(m_heldAt, AskAgainAfter);
}

void StationsClient::download()
{
    m_downloading = true;
    ++m_downloads;
    m_timer.start(m_timeLimit);
    if (!m_transport) {
        QString why;
        m_transport = m_transportSource ? m_transportSource(&why) : nullptr;
        if (!m_transport) {
            settle({Answer::Outcome::Unreachable, nullptr, Sentences::stationsUnusable(why)});
            return;
        }
    }
    const QByteArray userAgent = "Lumora/" + QString::fromUtf16(LumoraConfig::Version).toUtf8();
    // As the platform's own pages ask it.
    QUrl referer = m_address;
    referer.setPath(u"/StationPublish/Index"_s);
    referer.setQuery(QString());
    m_transport->post(m_address, userAgent,
        {{"X-Requested-With", "XMLHttpRequest"}, {"Accept", "application/json, text/javascript, */*; q=0.01"},
            {"Referer", referer.toEncoded()}},
        StationFeed::MaxBytes, [this](const HttpTransport::Answer &reply) { onAnswer(reply); });
}

void StationsClient::onAnswer(const HttpTransport::Answer &reply)
{
    if (reply.tooLarge) {
        settle({Answer::Outcome::BadAnswer, nullptr, Sentences::stationsTooLarge()});
        return;
    }
    // Tested before networkFailure, so a reply that carries both an HTTP error status and a
    // network failure counts as ServiceError.
    if (reply.status >= 400) {
        settle({Answer::Outcome::ServiceError, nullptr, Sentences::stationsError(reply.status)});
        return;
    }
    if (!reply.networkFailure.isEmpty()) {
        settle({Answer::Outcome::Unreachable, nullptr, Sentences::stationsUnreachable(reply.networkFailure)});
        return;
    }
    auto read = StationFeed::read(reply.body);
    if (const auto *fault = std::get_if<StationFeed::Fault>(&read)) {
        settle({Answer::Outcome::BadAnswer, nullptr, Sentences::stationsUnreadable(fault->reason)});
        return;
    }
    // The feed is shared and const, so m_held and the waiting lookups use one copy of its
    // stations.
    settle({Answer::Outcome::Feed,
        std::make_shared<const StationFeed::Feed>(std::move(std::get<StationFeed::Feed>(read))), {}});
}

void StationsClient::onTimedOut()
{
    if (!m_downloading)
        return;
    if (m_transport)
        m_transport->abort();
    // Rounded to the nearest second for the sentence: 1,400 ms gives 1, 1,500 ms gives 2.
    const auto seconds = (m_timeLimit.count() + 500) / 1000;
    settle({Answer::Outcome::TimedOut, nullptr, Sentences::stationsTimedOut(seconds)});
}

void StationsClient::settle(Answer answer)
{
    m_timer.stop();
    m_downloading = false;
    m_held = answer;
    m_heldAt = now();
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[ticket, done] : waiting)
        deliver(ticket, done, answer);
}

void StationsClient::deliver(quint64 ticket, Done done, const Answer &answer)
{
    // Always from the event loop: the caller may fetch again from within `done`.
    QMetaObject::invokeMethod(
        this,
        [this, ticket, done = std::move(done), answer] {
            if (m_pending.remove(ticket) && done)
                done(answer);
        },
        Qt::QueuedConnection);
}
