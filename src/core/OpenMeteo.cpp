// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "OpenMeteo.h"

#include "AirQualityLevel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>
#include <QUrlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace OpenMeteo {

namespace {

// The service's names for the six pollutants, in the order of ChinaAqi::Pollutant.
struct Variable
{
    QLatin1StringView key;
    ChinaAqi::Pollutant pollutant;
};
constexpr Variable Variables[] = {
    {"pm2_5"_L1, ChinaAqi::Pollutant::PM2_5},
    {"pm10"_L1, ChinaAqi::Pollutant::PM10},
    {"ozone"_L1, ChinaAqi::Pollutant::O3},
    {"nitrogen_dioxide"_L1, ChinaAqi::Pollutant::NO2},
    {"sulphur_dioxide"_L1, ChinaAqi::Pollutant::SO2},
    {"carbon_monoxide"_L1, ChinaAqi::Pollutant::CO},
};

const QString VariableList = u"pm2_5,pm10,ozone,nitrogen_dioxide,sulphur_dioxide,carbon_monoxide"_s;
const QString TimeZoneName = u"Asia/Shanghai"_s;

// The service's error reason is shown to the user: no control characters, and not a page of it.
constexpr qsizetype MaxReasonLength = 200;

// Open-Meteo gives CO in µg/m³; China's table takes mg/m³.
constexpr double MicrogramsPerMilligram = 1000;

// Latitude and longitude to four places: about 10 m, far finer than the model's cells.
constexpr int CoordinateDecimals = 4;

Fault badAnswer(const QString &what)
{
    return {Fault::Kind::BadAnswer, what};
}

QString cleanReason(const QString &reason)
{
    QString clean = reason;
    for (QChar &c : clean)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    clean = clean.simplified();
    // The sentence it goes into has its own full stop.
    while (clean.endsWith(u'.') || clean.endsWith(u'。'))
        clean.chop(1);
    if (clean.size() > MaxReasonLength)
        clean = clean.left(MaxReasonLength) + u'…';
    return clean;
}

// The JSON object of an answer, or why there is none: not JSON, not an object, or the service's
// own error.
std::variant<QJsonObject, Fault> objectOf(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return badAnswer(u"不是 JSON"_s);
    if (!document.isObject())
        return badAnswer(u"不是 JSON 对象"_s);
    const QJsonObject object = document.object();
    if (object.value("error"_L1).toBool(false))
        return Fault{Fault::Kind::ServiceError, cleanReason(object.value("reason"_L1).toString())};
    return object;
}

// A concentration as the answer gives it: none for null or a missing key; the model can give no
// negative concentration, so such a figure is none as well. False when the value is no number.
bool readValue(const QJsonValue &value, std::optional<double> &out)
{
    out.reset();
    if (value.isNull() || value.isUndefined())
        return true;
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (std::isfinite(number) && number >= 0)
        out = number;
    return true;
}

std::optional<double> &slot(ChinaAqi::Concentrations &values, ChinaAqi::Pollutant pollutant)
{
    switch (pollutant) {
    case ChinaAqi::Pollutant::PM2_5:
        return values.pm2_5;
    case ChinaAqi::Pollutant::PM10:
        return values.pm10;
    case ChinaAqi::Pollutant::O3:
        return values.o3;
    case ChinaAqi::Pollutant::NO2:
        return values.no2;
    case ChinaAqi::Pollutant::SO2:
        return values.so2;
    case ChinaAqi::Pollutant::CO:
        break;
    }
    return values.co;
}

bool hasAnyValue(const ChinaAqi::Concentrations &values)
{
    return values.pm2_5 || values.pm10 || values.o3 || values.no2 || values.so2 || values.co;
}

// The answer's offset from UTC: the times it gives are local to it, without an offset.
std::optional<QTimeZone> offsetOf(const QJsonObject &object)
{
    const QJsonValue seconds = object.value("utc_offset_seconds"_L1);
    if (!seconds.isDouble())
        return std::nullopt;
    const double value = seconds.toDouble();
    constexpr double MaxOffset = 14 * 3600;
    if (!(std::abs(value) <= MaxOffset) || value != std::trunc(value))
        return std::nullopt;
    return QTimeZone(int(value));
}

// The service's local time ("2026-12-16T12:00") at the answer's offset. Read as date and time
// apart, so that the machine's own zone (and a gap in it) plays no part.
QDateTime timeOf(const QJsonValue &value, const QTimeZone &offset)
{
    const QStringList parts = value.toString().split(u'T');
    if (parts.size() != 2)
        return {};
    const QDate date = QDate::fromString(parts[0], Qt::ISODate);
    const QTime time = QTime::fromString(parts[1], Qt::ISODate);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, offset);
}

int featureRank(const QString &code)
{
    if (code == "PPLC"_L1)
        return 0;
    if (code == "PPLA"_L1)
        return 1;
    if (code == "PPLA2"_L1)
        return 2;
    return 3;
}

bool isCoordinate(const QJsonValue &value, double limit)
{
    return value.isDouble() && std::abs(value.toDouble()) <= limit;
}

QString figure(double value, ChinaAqi::Pollutant pollutant)
{
    // µg/m³ to the whole unit, as the search page gives them; CO's mg/m³ to a tenth: the figure
    // the index is reckoned from, rounded as the standard says.
    const int decimals = pollutant == ChinaAqi::Pollutant::CO ? 1 : 0;
    return QLocale::c().toString(ChinaAqi::rounded(pollutant, value).value_or(value), 'f', decimals);
}

} // namespace

QUrl geocodingAddress(const QUrl &base, const QString &city)
{
    QUrl address = base;
    QUrlQuery query(base);
    query.addQueryItem(u"name"_s, city);
    query.addQueryItem(u"count"_s, u"10"_s);
    query.addQueryItem(u"language"_s, u"zh"_s);
    query.addQueryItem(u"format"_s, u"json"_s);
    address.setQuery(query);
    return address;
}

QUrl airQualityAddress(const QUrl &base, const Place &place, Span span)
{
    QUrl address = base;
    QUrlQuery query(base);
    query.addQueryItem(u"latitude"_s, QString::number(place.latitude, 'f', CoordinateDecimals));
    query.addQueryItem(u"longitude"_s, QString::number(place.longitude, 'f', CoordinateDecimals));
    if (span == Span::Current) {
        query.addQueryItem(u"current"_s, VariableList);
    } else {
        query.addQueryItem(u"hourly"_s, VariableList);
        query.addQueryItem(u"past_days"_s, u"1"_s);
        query.addQueryItem(u"forecast_days"_s, u"2"_s);
    }
    query.addQueryItem(u"timezone"_s, TimeZoneName);
    address.setQuery(query);
    return address;
}

Read<Place> readPlace(const QByteArray &json)
{
    auto read = objectOf(json);
    if (auto *fault = std::get_if<Fault>(&read))
        return *fault;
    const QJsonObject object = std::get<QJsonObject>(read);
    // No match at all: the answer has no "results".
    const QJsonValue results = object.value("results"_L1);
    if (results.isUndefined())
        return Fault{Fault::Kind::NoSuchPlace, {}};
    if (!results.isArray())
        return badAnswer(u"地点列表格式不对"_s);

    std::optional<Place> best;
    bool someInChina = false;
    for (const QJsonValue &entry : results.toArray()) {
        const QJsonObject result = entry.toObject();
        if (result.value("country_code"_L1).toString() != "CN"_L1)
            continue;
        someInChina = true;
        const QJsonValue latitude = result.value("latitude"_L1);
        const QJsonValue longitude = result.value("longitude"_L1);
        if (!isCoordinate(latitude, 90) || !isCoordinate(longitude, 180))
            continue;
        Place place;
        place.name = result.value("name"_L1).toString();
        place.admin1 = result.value("admin1"_L1).toString();
        place.countryCode = u"CN"_s;
        place.featureCode = result.value("feature_code"_L1).toString();
        const double population = result.value("population"_L1).toDouble(0);
        place.population = population > 0 && population < 1e15 ? qint64(population) : 0;
        place.latitude = latitude.toDouble();
        place.longitude = longitude.toDouble();
        // Earlier entries win ties: the service's own ranking comes last.
        const auto rankOf = [](const Place &p) {
            return std::pair(featureRank(p.featureCode), -p.population);
        };
        if (!best || rankOf(place) < rankOf(*best))
            best = place;
    }
    if (best)
        return *best;
    if (someInChina)
        return badAnswer(u"地点没有经纬度"_s);
    return Fault{Fault::Kind::NoSuchPlace, {}};
}

Read<Sample> readCurrent(const QByteArray &json)
{
    auto read = objectOf(json);
    if (auto *fault = std::get_if<Fault>(&read))
        return *fault;
    const QJsonObject object = std::get<QJsonObject>(read);
    const QJsonValue current = object.value("current"_L1);
    if (!current.isObject())
        return badAnswer(u"没有当前数据"_s);
    const std::optional<QTimeZone> offset = offsetOf(object);
    if (!offset)
        return badAnswer(u"没有时区"_s);
    const QJsonObject hour = current.toObject();
    Sample sample;
    sample.time = timeOf(hour.value("time"_L1), *offset);
    if (!sample.time.isValid())
        return badAnswer(u"时间格式不对"_s);
    for (const Variable &variable : Variables) {
        if (!readValue(hour.value(variable.key), slot(sample.values, variable.pollutant)))
            return badAnswer(u"数值格式不对"_s);
    }
    if (sample.values.co)
        *sample.values.co /= MicrogramsPerMilligram;
    if (!hasAnyValue(sample.values))
        return badAnswer(u"没有数值"_s);
    return sample;
}

Read<QList<Sample>> readHourly(const QByteArray &json)
{
    auto read = objectOf(json);
    if (auto *fault = std::get_if<Fault>(&read))
        return *fault;
    const QJsonObject object = std::get<QJsonObject>(read);
    const QJsonValue hourly = object.value("hourly"_L1);
    if (!hourly.isObject())
        return badAnswer(u"没有逐小时数据"_s);
    const std::optional<QTimeZone> offset = offsetOf(object);
    if (!offset)
        return badAnswer(u"没有时区"_s);
    const QJsonObject series = hourly.toObject();
    const QJsonArray times = series.value("time"_L1).toArray();
    if (times.isEmpty())
        return badAnswer(u"没有时间"_s);

    QList<Sample> samples(times.size());
    for (qsizetype i = 0; i < times.size(); ++i) {
        samples[i].time = timeOf(times[i], *offset);
        if (!samples[i].time.isValid())
            return badAnswer(u"时间格式不对"_s);
    }
    bool anyValue = false;
    for (const Variable &variable : Variables) {
        const QJsonValue column = series.value(variable.key);
        if (column.isUndefined() || column.isNull())
            continue;
        const QJsonArray values = column.toArray();
        if (!column.isArray() || values.size() != times.size())
            return badAnswer(u"数值与时间对不上"_s);
        for (qsizetype i = 0; i < values.size(); ++i) {
            std::optional<double> &value = slot(samples[i].values, variable.pollutant);
            if (!readValue(values[i], value))
                return badAnswer(u"数值格式不对"_s);
            if (value && variable.pollutant == ChinaAqi::Pollutant::CO)
                *value /= MicrogramsPerMilligram;
            anyValue = anyValue || value.has_value();
        }
    }
    if (!anyValue)
        return badAnswer(u"没有数值"_s);
    return samples;
}

QString readingLine(const QString &city, const Sample &sample, const ChinaAqi::Index &index)
{
    QString line =
        u"%1空气质量指数：%2 %3"_s.arg(city).arg(index.aqi).arg(AirQualityLevel::forIndex(index.aqi).name);
    if (!index.primary.isEmpty()) {
        QStringList names;
        for (const ChinaAqi::Pollutant pollutant : index.primary)
            names.append(ChinaAqi::name(pollutant));
        line += u" 首要污染物 "_s + names.join(u'、');
    }
    // The particles, as the search page gives them, and a primary pollutant of another kind.
    QList<ChinaAqi::Pollutant> shown{ChinaAqi::Pollutant::PM2_5, ChinaAqi::Pollutant::PM10};
    for (const ChinaAqi::Pollutant pollutant : index.primary)
        if (!shown.contains(pollutant))
            shown.append(pollutant);
    // Set apart from the primary pollutant, whose name would otherwise run into the first
    // figure's ("首要污染物 PM2.5 PM2.5：50").
    QStringList figures;
    for (const ChinaAqi::Pollutant pollutant : std::as_const(shown)) {
        if (const std::optional<double> value = ChinaAqi::valueOf(sample.values, pollutant))
            figures.append(u"%1：%2"_s.arg(ChinaAqi::name(pollutant), figure(*value, pollutant)));
    }
    if (!figures.isEmpty())
        line += u"，浓度 "_s + figures.join(u' ');
    line += u"（Open-Meteo 模型估算，%1）"_s.arg(sample.time.toString(u"HH:mm"_s));
    return line;
}

} // namespace OpenMeteo
