// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "OpenMeteoSource.h"

#include "OpenMeteoClient.h"

using namespace Qt::StringLiterals;

namespace {

using Answer = OpenMeteoClient::Answer;

// Fits OpenMeteoClient to the SecondSource interface. The source owns a client, asks it for the
// current hour and passes the answer through resultOf() before the caller's callback sees it.
// resultOf() maps the outcome with outcomeOf(), where an unknown place and an unreadable answer
// both become NoReading, then either returns early with the failure's message or fills in the
// index, level, line and concentrations.
LookupResult::Outcome outcomeOf(Answer::Outcome outcome)
{
    switch (outcome) {
    case Answer::Outcome::Reading:
        return LookupResult::Outcome::Reading;
    case Answer::Outcome::NoSuchPlace:
    case Answer::Outcome::BadAnswer:
        return LookupResult::Outcome::NoReading;
    case Answer::Outcome::ServiceError:
        return LookupResult::Outcome::HttpError;
    case Answer::Outcome::Unreachable:
        return LookupResult::Outcome::Unreachable;
    case Answer::Outcome::TimedOut:
        return LookupResult::Outcome::TimedOut;
    }
    return LookupResult::Outcome::NoReading;
}

class OpenMeteoSecondSource : public SecondSource
{
public:
    OpenMeteoSecondSource(const LookupSettings &settings, TransportSource transport)
        : m_client(settings, std::move(transport))
    { }

    void fetch(const QString &city, std::function<void(const LookupResult &)> done) override
    {
        m_client.fetchCurrent(
            city, [done](const Answer &answer) { done(OpenMeteoSource::resultOf(answer)); });
    }
    void abandon() override { m_client.abandon(); }

private:
    // Held by value, so destroying the source also drops the fetch under way.
    OpenMeteoClient m_client;
};

} // namespace

std::unique_ptr<SecondSource> OpenMeteoSource::make(const LookupSettings &settings, TransportSource transport)
{
    return std::make_unique<OpenMeteoSecondSource>(settings, std::move(transport));
}

LookupResult OpenMeteoSource::resultOf(const OpenMeteoClient::Answer &answer)
{
    LookupResult result;
    result.city = answer.city;
    result.source = LookupResult::Source::OpenMeteo;
    result.outcome = outcomeOf(answer.outcome);
    // A reading needs both an index and a sample. A trend's answer has samples but no index, so it
    // would end here as NoReading with an empty message.
    if (result.outcome != LookupResult::Outcome::Reading || !answer.index || answer.samples.isEmpty()) {
        if (result.outcome == LookupResult::Outcome::Reading)
            result.outcome = LookupResult::Outcome::NoReading; // a reading without figures is none
        result.message = answer.message;
        result.unread.append({result.source, result.message});
        return result;
    }
    const OpenMeteo::Sample &sample = answer.samples.constFirst();
    result.line = answer.line;
    result.index = answer.index->aqi;
    // The result points at the level that forIndex() refers to and does not own it.
    result.level = &AirQualityLevel::forIndex(answer.index->aqi);
    result.message = LookupResult::readingMessage(result.city, *result.index, *result.level);
    result.observed = sample.time;
    QStringList primary;
    for (ChinaAqi::Pollutant p : answer.index->primary)
        primary.append(ChinaAqi::name(p));
    result.primaryPollutant = primary.join(u"、"_s);
    // Pollutants without a value are left out, so the list can be shorter than AllPollutants but
    // keeps its order.
    for (const ChinaAqi::Pollutant p : ChinaAqi::AllPollutants) {
        if (const std::optional<double> value = ChinaAqi::valueOf(sample.values, p))
            result.concentrations.append({ChinaAqi::name(p), *value});
    }
    return result;
}
