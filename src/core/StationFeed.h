// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "ChinaAqi.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

// The national monitoring platform's feed of every national station's latest hour: reading its
// JSON, and a city's figure or a place's from the stations. The endpoints are not documented, so
// any answer of another shape is a fault with its reason, never a guess. Nothing here touches the
// network.
namespace StationFeed {

// Larger answers or more rows are not the platform's (its feed is under 2 MiB and 2,048 rows).
constexpr qsizetype MaxBytes = 4 << 20;
constexpr qsizetype MaxRows = 4096;
// A feed whose newest hour is older than this is no current reading.
constexpr std::chrono::hours StaleAfter{3};
// A place not listed as a city takes the stations this close to it.
constexpr double NearbyKm = 15;

struct Station
{
    QString area; // the city it belongs to, as published ("北京市" or "北京")
    std::optional<double> latitude, longitude;
    ChinaAqi::Concentrations values; // the hour's concentrations the station gives
};

struct Feed
{
    // The newest hour, in China time (+08:00).
    QDateTime hour;
    // The published stations of that hour, in the feed's order.
    QList<Station> stations;
};

// Why a feed gives nothing to use, in a few Chinese words ("不是 JSON").
struct Fault
{
    QString reason;
};

std::variant<Feed, Fault> read(QByteArrayView json);

// Whether the feed's hour is too old to be a current reading at `now`.
bool isStale(const Feed &feed, const QDateTime &now);

// A figure from several stations: each pollutant's mean over the stations that give it, and the
// index of those means.
struct Figure
{
    ChinaAqi::Concentrations means;
    ChinaAqi::Index index;
    int stations = 0; // how many stations gave a value
    // For a place: how far the farthest of them is, whole kilometres rounded up.
    std::optional<int> withinKm;
    QDateTime hour;
};

// How a city or a place came out.
enum class Match {
    Found, // a figure
    NoValues, // stations, but none of them gives a value this hour
    NotListed, // no city of that name (a city), no station within NearbyKm (a place)
};

struct Answer
{
    Match match = Match::NotListed;
    std::optional<Figure> figure;
};

// The city's stations by their Area: the same name, with or without a trailing 市 on either side.
Answer forCity(const Feed &feed, const QString &city);
// The stations within NearbyKm of a place (great-circle distance).
Answer near(const Feed &feed, double latitude, double longitude);

// The great-circle distance in kilometres.
double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2);

// The category the platform gives an index: 优, 良, 轻度污染, 中度污染, 重度污染, 严重污染.
QString category(int aqi);

// The results-area line, in the shape of a search page's passage after the city:
// 北京空气质量指数：110 轻度污染 首要污染物 PM2.5 PM2.5：70 PM10：80（国控站点 12 个均值，14:00）
// 朝阳区空气质量指数：… （国控站点 3 个，6 km 内均值，14:00）
QString readingLine(const QString &city, const Figure &figure);

} // namespace StationFeed
