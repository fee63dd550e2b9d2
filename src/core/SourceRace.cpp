// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "SourceRace.h"

#include "OpenMeteoSource.h"
#include "StationsSource.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Runs two sources side by side and passes on one result, and picks which sources the settings
// call for. fetch() starts both; each callback stores its answer and calls decide(), which either
// waits or hands the outcome to end(), where the caller's `done` is taken and called. A stations'
// reading wins at once, while a stations' failure waits for the model. The stored answers belong
// to one race and are cleared when it ends or is abandoned.
class Race : public SecondSource
{
public:
    // Both sources are used without a null check, so neither may be null.
    Race(std::unique_ptr<SecondSource> stations, std::unique_ptr<SecondSource> model)
        : m_stations(std::move(stations))
        , m_model(std::move(model))
    { }
    ~Race() override { abandon(); }

    void fetch(const QString &city, std::function<void(const LookupResult &)> done) override
    {
        // Comes before m_done is set, because abandon() clears it; it also keeps an earlier city's
        // answers out of this race.
        abandon();
        m_done = std::move(done);
        // Both answer from the event loop, so neither can end the race before both are asked.
        m_stations->fetch(city, [this](const LookupResult &answer) {
            m_fromStations = answer;
            decide();
        });
        // Asked without waiting for the stations, so a stations' failure costs no extra round of
        // waiting.
        m_model->fetch(city, [this](const LookupResult &answer) {
            m_fromModel = answer;
            decide();
        });
    }

    void abandon() override
    {
        m_stations->abandon();
        m_model->abandon();
        m_fromStations.reset();
        m_fromModel.reset();
        m_done = nullptr;
    }

private:
    // Runs after each answer. If the model answers first, its answer is kept until the stations
    // either win or fail.
    void decide()
    {
        const bool stationsRead = m_fromStations && m_fromStations->outcome == LookupResult::Outcome::Reading;
        if (stationsRead) {
            // A model still under way must not answer into a race that is over.
            m_model->abandon();
            end(*m_fromStations);
            return;
        }
        // The stations have not answered yet: their reading would still win.
        if (!m_fromStations || !m_fromModel)
            return;
        LookupResult result = *m_fromModel;
        // The stations' unread part is kept even when the model gives a reading. Only when both
        // fail are the two messages joined, stations first.
        result.unread = m_fromStations->unread + m_fromModel->unread;
        if (result.outcome != LookupResult::Outcome::Reading)
            result.message = m_fromStations->message + u' ' + m_fromModel->message;
        end(result);
    }

    void end(const LookupResult &result)
    {
        // m_done is emptied before the call, so a `done` that starts a new fetch() does not have
        // its own callback wiped.
        auto done = std::exchange(m_done, nullptr);
        m_fromStations.reset();
        m_fromModel.reset();
        if (done)
            done(result);
    }

    std::unique_ptr<SecondSource> m_stations, m_model;
    std::optional<LookupResult> m_fromStations, m_fromModel;
    std::function<void(const LookupResult &)> m_done;
};

} // namespace

std::unique_ptr<SecondSource> SourceRace::make(
    std::unique_ptr<SecondSource> stations, std::unique_ptr<SecondSource> model)
{
    return std::make_unique<Race>(std::move(stations), std::move(model));
}

std::unique_ptr<SecondSource> SourceRace::forSettings(
    const LookupSettings &settings, const TransportSource &transport, std::shared_ptr<StationsClient> &feed)
{
    // Null means that there is no second source; the caller has to check for it.
    if (!settings.asksSecondSource())
        return nullptr;
    if (!settings.asksStations())
        return OpenMeteoSource::make(settings, transport);
    // The feed in memory serves the new settings too, unless they name another.
    if (!feed || feed->address() != settings.stationsFeed)
        feed = std::make_shared<StationsClient>(settings.stationsFeed, transport);
    // Set on each call, since a client kept from earlier settings would still have their limit.
    feed->setTimeLimit(settings.stationsTimeLimit);
    std::unique_ptr<SecondSource> stations = StationsSource::make(settings, feed, transport);
    if (!settings.asksOpenMeteo())
        return stations;
    return SourceRace::make(std::move(stations), OpenMeteoSource::make(settings, transport));
}
