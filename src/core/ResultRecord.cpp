// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ResultRecord.h"

#include "AirTrend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace ResultRecord {

namespace {

// Builds the JSON record of a lookup: of() makes the object, addTrend() adds the trend's three
// keys to a record, and jsonLine() writes one out as text. Absent values go through orNull() and
// become null, so a record has the same top-level keys whatever the outcome. The value passed to
// orNull() is evaluated even when it is dropped, which is why callers give a default such as
// value_or(0) instead of reading an empty optional.
QJsonValue orNull(bool present, const QJsonValue &value)
{
    return present ? value : QJsonValue(QJsonValue::Null);
}

} // namespace

QString oneLine(const QString &line)
{
    // Takes the spaces and tabs before a break and all white space after it, further breaks
    // included, so "80 \n\n PM10" becomes "80 PM10" with a single space.
    static const QRegularExpression breaks(u"[ \\t]*\\n[\\s]*"_s);
    return QString(line).replace(breaks, u" "_s);
}

void addTrend(QJsonObject &record, const OpenMeteoClient::Answer &answer, const QDateTime &now)
{
    // Without a reading the message is set and the other two keys are null; with one it is the
    // other way round.
    if (answer.outcome != OpenMeteoClient::Answer::Outcome::Reading) {
        record.insert(u"trend"_s, QJsonValue::Null);
        record.insert(u"trend_caption"_s, QJsonValue::Null);
        record.insert(u"trend_message"_s, answer.message);
        return;
    }
    const QList<AirTrend::Bar> bars = AirTrend::bars(answer.samples, now);
    QJsonArray hours;
    for (const AirTrend::Bar &bar : bars) {
        QStringList primary;
        for (const ChinaAqi::Pollutant pollutant : bar.primary)
            primary.append(ChinaAqi::name(pollutant));
        // A bar without an index keeps its entry, with null and not 0, which would pass for a real
        // index.
        hours.append(QJsonObject{
            {u"time"_s, bar.time.toString(Qt::ISODate)},
            {u"aqi"_s, orNull(bar.aqi.has_value(), bar.aqi.value_or(0))},
            {u"level"_s, orNull(bar.level, bar.level ? bar.level->grade : 0)},
            {u"primary_pollutant"_s, orNull(!primary.isEmpty(), primary.join(u"、"_s))},
            {u"forecast"_s, bar.forecast},
        });
    }
    record.insert(u"trend"_s, hours);
    record.insert(u"trend_caption"_s, AirTrend::caption(bars));
    record.insert(u"trend_message"_s, QJsonValue::Null);
}

QJsonObject of(const LookupResult &result)
{
    // Goes by the line, not by the outcome: line and source are null without it, while index,
    // level and hour are each judged by their own presence.
    const bool read = !result.line.isEmpty();
    const AirQualityLevel::Level *level = result.level;
    QJsonObject record;
    record.insert(u"city"_s, result.city);
    record.insert(u"line"_s, orNull(read, oneLine(result.line)));
    record.insert(u"aqi"_s, orNull(result.index.has_value(), QJsonValue(result.index.value_or(0))));
    // The level pointer may be null, so it is tested again inside the argument, before grade is
    // read.
    record.insert(u"level"_s, orNull(level, level ? level->grade : 0));
    record.insert(u"level_name"_s, orNull(level, level ? level->name.toString() : QString()));
    record.insert(u"advice"_s, orNull(level, level ? level->advice.toString() : QString()));
    record.insert(u"outcome"_s, LookupResult::outcomeWord(result.outcome));
    record.insert(u"message"_s, result.message);
    // Where the reading came from, on which scale, for which hour.
    record.insert(u"source"_s, orNull(read, LookupResult::sourceWord(result.source)));
    record.insert(u"scale"_s, orNull(result.index.has_value(), LookupResult::Scale.toString()));
    record.insert(u"observed"_s, orNull(result.observed.isValid(), result.observed.toString(Qt::ISODate)));
    record.insert(
        u"primary_pollutant"_s, orNull(!result.primaryPollutant.isEmpty(), result.primaryPollutant));
    QJsonObject pollutants;
    for (const LookupResult::Concentration &c : result.concentrations)
        pollutants.insert(c.pollutant, c.value);
    record.insert(u"pollutants"_s, orNull(!pollutants.isEmpty(), pollutants));
    record.insert(u"search_outcome"_s,
        orNull(result.searchOutcome.has_value(),
            LookupResult::outcomeWord(result.searchOutcome.value_or(LookupResult::Outcome::NoReading))));
    record.insert(
        u"second_source"_s, orNull(!result.secondSourceMessage.isEmpty(), result.secondSourceMessage));
    record.insert(u"stations"_s, orNull(result.stations.has_value(), result.stations.value_or(0)));
    record.insert(u"within_km"_s, orNull(result.withinKm.has_value(), result.withinKm.value_or(0)));
    // Why each source asked gave no reading.
    QJsonObject reasons;
    // When searchOutcome is set, the search's reason is in searchMessage, apart from the result's
    // own message. Otherwise the result's message is the search's reason, but only if the search
    // page is the source and gave no line.
    if (result.searchOutcome)
        reasons.insert(u"search"_s, result.searchMessage);
    else if (!read && result.source == LookupResult::Source::SearchPage)
        reasons.insert(u"search"_s, result.message);
    // insert() replaces a value already there, so of two entries with the same source word the
    // later one stays.
    for (const LookupResult::Unread &unread : result.unread)
        reasons.insert(LookupResult::sourceWord(unread.source), unread.message);
    record.insert(u"reasons"_s, orNull(!reasons.isEmpty(), reasons));
    return record;
}

QString jsonLine(const QJsonObject &record)
{
    // Compact form adds no line breaks, and JSON escapes those inside strings, so a record stays
    // on one line.
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

} // namespace ResultRecord
