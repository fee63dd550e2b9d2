// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "ChinaAqi.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <variant>

// Open-Meteo's geocoding and air-quality services: the addresses asked for and the reading of
// their JSON answers. The figures are the CAMS model's (cells of about 25 km), not a monitoring
// station's. Nothing here touches the network.
namespace OpenMeteo {

// A place the geocoding service knows.
struct Place
{
    QString name;
    QString admin1; // the province, if given
    QString countryCode; // always "CN" for a chosen place
    QString featureCode; // GeoNames: PPLC, PPLA, PPLA2, …, PPL
    qint64 population = 0; // 0 when not given
    double latitude = 0;
    double longitude = 0;
};

// What the air-quality service is asked for: the current hour, or the hourly series from the
// start of yesterday to the end of tomorrow.
enum class Span { Current, Trend };

// One hour's concentrations (CO already in mg/m³), at the hour's start in the answer's own offset.
struct Sample
{
    QDateTime time;
    ChinaAqi::Concentrations values;
};

// Why an answer gives nothing to use.
struct Fault
{
    enum class Kind {
        NoSuchPlace, // geocoding found no place in China by that name
        ServiceError, // the service said {"error": true, "reason": …}
        BadAnswer, // not JSON, not the expected shape, or no values at all
    };
    Kind kind;
    // ServiceError: the service's reason (control characters made spaces, shortened); BadAnswer:
    // what was wrong, in a few Chinese words; NoSuchPlace: empty.
    QString reason;
};

template <typename T> using Read = std::variant<T, Fault>;

// `base`?name=<city>&count=10&language=zh&format=json (a query `base` has is kept).
QUrl geocodingAddress(const QUrl &base, const QString &city);
// `base`?latitude=…&longitude=…&current=pm2_5,…&timezone=Asia/Shanghai, or for Trend
// hourly=pm2_5,…&past_days=1&forecast_days=2&timezone=Asia/Shanghai.
QUrl airQualityAddress(const QUrl &base, const Place &place, Span span);

// The best place in a geocoding answer: only places in China; a capital or a provincial or
// prefectural seat (PPLC, PPLA, PPLA2) before any other, then the largest population, then the
// service's own order. The service can rank a namesake village first.
Read<Place> readPlace(const QByteArray &json);
// The "current" hour of an air-quality answer.
Read<Sample> readCurrent(const QByteArray &json);
// The "hourly" series of an air-quality answer, in the answer's order; hours without any value
// are kept (the series has no gaps), but a series without a single value is a BadAnswer.
Read<QList<Sample>> readHourly(const QByteArray &json);

// The results-area line for a reading, in the shape of a search page's passage after the city, so
// that AirQualityLevel::indexIn finds the index:
// 北京空气质量指数：80 良 首要污染物 PM2.5 PM2.5：50 PM10：80（Open-Meteo 模型估算，12:00）
QString readingLine(const QString &city, const Sample &sample, const ChinaAqi::Index &index);

} // namespace OpenMeteo
