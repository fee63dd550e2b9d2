// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "StationsSource.h"

#include "EventLoopDelivery.h"
#include "LumoraConfig.h"
#include "OpenMeteo.h"
#include "Sentences.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Outcome = LookupResult::Outcome;

// Turns one city name into a reading or a failure, using the shared station feed first and
// geocoding only when the feed does not list the name. fetch() starts the time limit and asks for
// the feed; onFeed() then takes the city's own stations or goes through findPlace() and onPlace()
// to the nearby ones. Those paths and the timer end in finish(), which clears the lookup's state
// and queues the result. abandon() clears the same state without a result, and fetch() calls it
// first, so a source runs one lookup at a time.
Outcome outcomeOf(StationsClient::Answer::Outcome outcome)
{
    switch (outcome) {
    // An unreadable answer becomes NoReading below. onFeed() calls this only for outcomes other
    // than Feed.
    case StationsClient::Answer::Outcome::Feed:
    case StationsClient::Answer::Outcome::BadAnswer:
        break;
    case StationsClient::Answer::Outcome::ServiceError:
        return Outcome::HttpError;
    case StationsClient::Answer::Outcome::Unreachable:
        return Outcome::Unreachable;
    case StationsClient::Answer::Outcome::TimedOut:
        return Outcome::TimedOut;
    }
    return Outcome::NoReading;
}

// The feed, then the city's stations by name, or the place's from geocoding, within one time limit.
class StationsSecondSource : public QObject, public SecondSource
{
public:
    StationsSecondSource(
        const LookupSettings &settings, std::shared_ptr<StationsClient> feed, TransportSource transport)
        : m_feed(std::move(feed))
        , m_geocoding(settings.geocoding)
        , m_timeLimit(settings.stationsTimeLimit)
        , m_transportSource(std::move(transport))
    {
        m_timer.setSingleShot(true);
        // One timer spans both steps and is not restarted for geocoding: with a limit of 6 s, a
        // feed that takes 4 s leaves 2 s to find the place.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto seconds = (m_timeLimit.count() + 500) / 1000;
            finish(
                StationsSource::failureOf(m_city, Outcome::TimedOut, Sentences::stationsTimedOut(seconds)));
        });
    }
    // The feed client is shared and may outlive this source, so the ticket has to be cancelled
    // before the callback's captured `this` goes away.
    ~StationsSecondSource() override { abandon(); }

    void fetch(const QString &city, std::function<void(const LookupResult &)> done) override
    {
        abandon();
        m_city = city;
        m_done = std::move(done);
        m_timer.start(m_timeLimit);
        // The client calls back from the event loop, never from within fetch(), so the ticket is
        // stored here before the callback sets it to 0. The other order would leave a spent ticket
        // behind.
        m_ticket = m_feed->fetch([this](const StationsClient::Answer &answer) {
            m_ticket = 0;
            onFeed(answer);
        });
    }

    void abandon() override
    {
        if (m_ticket)
            m_feed->cancel(m_ticket);
        m_ticket = 0;
        if (m_transport)
            m_transport->abort();
        m_timer.stop();
        m_done = nullptr;
        m_held.reset();
        // A new number marks a result that finish() has queued under the old one as superseded.
        ++m_fetch;
    }

private:
    void onFeed(const StationsClient::Answer &answer)
    {
        if (answer.outcome != StationsClient::Answer::Outcome::Feed) {
            finish(StationsSource::failureOf(m_city, outcomeOf(answer.outcome), answer.message));
            return;
        }
        // The client may still serve a feed whose hour is too old for a reading, so age is checked
        // here as well, by the client's clock so that both agree on the time.
        if (StationFeed::isStale(*answer.feed, m_feed->now())) {
            finish(StationsSource::failureOf(m_city, Outcome::NoReading,
                Sentences::stationsStale(answer.feed->hour, StationFeed::StaleAfter.count())));
            return;
        }
        // Kept for onPlace(), which runs after this answer is gone. The shared pointer holds the
        // feed even if the client replaces its own meanwhile.
        m_held = answer.feed;
        const StationFeed::Answer city = StationFeed::forCity(*answer.feed, m_city);
        // Only an unlisted name goes on to geocoding. A listed city whose stations give no values
        // ends below as a failure, without trying nearby stations.
        if (city.match == StationFeed::Match::NotListed) {
            findPlace();
            return;
        }
        finishWith(city, Sentences::stationsNoValues(m_city));
    }

    // A district or a county: its place, then the stations near it.
    void findPlace()
    {
        if (!m_transport) {
            QString why;
            m_transport = m_transportSource ? m_transportSource(&why) : nullptr;
            if (!m_transport) {
                finish(StationsSource::failureOf(
                    m_city, Outcome::Unreachable, Sentences::stationsNoPlace(m_city, why)));
                return;
            }
        }
        const QByteArray userAgent = "Lumora/" + QString::fromUtf16(LumoraConfig::Version).toUtf8();
        m_transport->get(OpenMeteo::geocodingAddress(m_geocoding, m_city), userAgent, 1 << 20,
            [this](const HttpTransport::Answer &reply) { onPlace(reply); });
    }

    void onPlace(const HttpTransport::Answer &reply)
    {
        const bool answered = !reply.tooLarge && reply.status < 400 && reply.networkFailure.isEmpty();
        const auto read = answered ? OpenMeteo::readPlace(reply.body) : OpenMeteo::Read<OpenMeteo::Place>();
        // `answered` is tested again because the default-made value above stands for no reply and
        // must not pass for a place.
        const auto *place = answered ? std::get_if<OpenMeteo::Place>(&read) : nullptr;
        if (!place) {
            const auto *fault = std::get_if<OpenMeteo::Fault>(&read);
            // Only a geocoding answer that says there is no such place gives the not-found
            // sentence; a network error, an HTTP error or an unreadable answer gives the
            // not-listed one.
            const bool nowhere = answered && fault && fault->kind == OpenMeteo::Fault::Kind::NoSuchPlace;
            finish(StationsSource::failureOf(m_city, Outcome::NoReading,
                nowhere ? Sentences::stationsPlaceNotFound(m_city) : Sentences::stationsNotListed(m_city)));
            return;
        }
        // m_held is set here: onFeed() fills it before findPlace(), and finish() and abandon(),
        // which reset it, also abort the transport.
        const StationFeed::Answer nearby = StationFeed::near(*m_held, place->latitude, place->longitude);
        if (nearby.match == StationFeed::Match::NotListed) {
            finish(StationsSource::failureOf(
                m_city, Outcome::NoReading, Sentences::stationsNoneNearby(m_city, StationFeed::NearbyKm)));
            return;
        }
        finishWith(nearby, Sentences::stationsNoValuesNearby(m_city));
    }

    void finishWith(const StationFeed::Answer &answer, const QString &noValues)
    {
        // Callers have dealt with NotListed already, so a missing figure here means stations
        // without values.
        if (answer.figure)
            finish(StationsSource::readingOf(m_city, *answer.figure));
        else
            finish(StationsSource::failureOf(m_city, Outcome::NoReading, noValues));
    }

    void finish(const LookupResult &result)
    {
        m_timer.stop();
        // A ticket is still open only when the time limit ends the lookup during the feed step.
        // Cancelling it leaves the shared download running for other lookups.
        if (m_ticket)
            m_feed->cancel(m_ticket);
        m_ticket = 0;
        if (m_transport)
            m_transport->abort();
        // Moved out, so a second finish() for the same lookup would find no callback to call.
        auto done = std::exchange(m_done, nullptr);
        m_held.reset();
        // From the event loop, never from within fetch().
        deliverUnlessSuperseded(this, m_fetch, [done = std::move(done), result] {
            if (done)
                done(result);
        });
    }

    std::shared_ptr<StationsClient> m_feed;
    QUrl m_geocoding;
    std::chrono::milliseconds m_timeLimit;
    TransportSource m_transportSource;
    std::unique_ptr<HttpTransport> m_transport; // for a place, made when first needed
    QTimer m_timer;
    QString m_city;
    std::function<void(const LookupResult &)> m_done;
    std::shared_ptr<const StationFeed::Feed> m_held; // the feed while a place is found
    // 0 when no feed request is open.
    quint64 m_ticket = 0;
    quint64 m_fetch = 0;
};

} // namespace

std::unique_ptr<SecondSource> StationsSource::make(
    const LookupSettings &settings, std::shared_ptr<StationsClient> feed, TransportSource transport)
{
    // `feed` is shared with other sources, while `transport` makes this source's own connection
    // for geocoding.
    return std::make_unique<StationsSecondSource>(settings, std::move(feed), std::move(transport));
}

LookupResult StationsSource::readingOf(const QString &city, const StationFeed::Figure &figure)
{
    LookupResult result;
    result.city = city;
    result.source = LookupResult::Source::Stations;
    result.outcome = Outcome::Reading;
    result.line = StationFeed::readingLine(city, figure);
    result.index = figure.index.aqi;
    result.level = &AirQualityLevel::forIndex(figure.index.aqi);
    result.message = LookupResult::readingMessage(city, *result.index, *result.level);
    result.observed = figure.hour;
    result.stations = figure.stations;
    result.withinKm = figure.withinKm;
    QStringList primary;
    // Several primary pollutants become one string joined by 、; with none the string is empty.
    for (ChinaAqi::Pollutant p : figure.index.primary)
        primary.append(ChinaAqi::name(p));
    result.primaryPollutant = primary.join(u"、"_s);
    // This order is the order of the result's list. A pollutant without a mean is skipped, so
    // means for PM2.5 and CO alone give two entries.
    for (ChinaAqi::Pollutant p :
        {ChinaAqi::Pollutant::PM2_5, ChinaAqi::Pollutant::PM10, ChinaAqi::Pollutant::O3,
            ChinaAqi::Pollutant::NO2, ChinaAqi::Pollutant::SO2, ChinaAqi::Pollutant::CO}) {
        // Falls back to the unrounded mean when rounded() gives nothing.
        if (const std::optional<double> value = ChinaAqi::valueOf(figure.means, p))
            result.concentrations.append({ChinaAqi::name(p), ChinaAqi::rounded(p, *value).value_or(*value)});
    }
    return result;
}

LookupResult StationsSource::failureOf(
    const QString &city, LookupResult::Outcome outcome, const QString &message)
{
    LookupResult result;
    result.city = city;
    result.source = LookupResult::Source::Stations;
    result.outcome = outcome;
    result.message = message;
    // The sentence is also recorded against this source, beside its use as the result's own
    // message.
    result.unread.append({result.source, message});
    return result;
}
