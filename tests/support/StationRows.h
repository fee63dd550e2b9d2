// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>

// Rows of the national platform's station feed, in its documented shape, for the tests, the
// benchmarks and the fuzzer's seeds: every key a row has, values as numbers or as strings the way
// the platform mixes them. The stations and their figures are made up.
namespace StationRows {

using namespace Qt::StringLiterals;

inline QTimeZone chinaTime()
{
    return QTimeZone(8 * 3600);
}

// "/Date(1775059200000)/"
inline QString timePoint(const QDateTime &hour)
{
    return u"/Date(%1)/"_s.arg(hour.toMSecsSinceEpoch());
}

// "2026年04月02日 14时", in China time.
inline QString timePointStr(const QDateTime &hour)
{
    return hour.toTimeZone(chinaTime()).toString(u"yyyy年MM月dd日 HH时"_s);
}

struct Row
{
    QString area;
    QString name;
    double latitude = 0;
    double longitude = 0;
    QJsonValue pm2_5, pm10;
    QJsonValue so2 = u"<3"_s, no2 = u"—"_s, o3 = 42, co = u"0.4"_s;
    QJsonValue published = true;
    // Unset: the feed's hour, as "/Date(…)/" and in words.
    QJsonValue timePoint = QJsonValue::Undefined, timePointStr = QJsonValue::Undefined;
};

inline QJsonObject object(const Row &row, const QDateTime &hour, int number)
{
    QJsonObject o{
        {u"TimePointStr"_s, timePointStr(hour)},
        {u"Area"_s, row.area},
        {u"CityCode"_s, 110000 + number},
        {u"PositionName"_s, row.name},
        {u"StationCode"_s, u"%1A"_s.arg(1000 + number)},
        {u"ProvinceId"_s, 11},
        // The platform writes some coordinates as strings.
        {u"Latitude"_s, number % 2 ? QJsonValue(QString::number(row.latitude, 'f', 4)) : row.latitude},
        {u"Longitude"_s, row.longitude},
        {u"AQI"_s, u"—"_s},
        {u"Quality"_s, u""_s},
        {u"PrimaryPollutant"_s, u"—"_s},
        {u"PM2_5"_s, row.pm2_5},
        {u"PM2_5_24h"_s, u"65"_s},
        {u"PM10"_s, row.pm10},
        {u"PM10_24h"_s, 88},
        {u"SO2"_s, row.so2},
        {u"SO2_24h"_s, u"5"_s},
        {u"NO2"_s, row.no2},
        {u"NO2_24h"_s, 30},
        {u"O3"_s, row.o3},
        {u"O3_24h"_s, 80},
        {u"O3_8h"_s, u"38"_s},
        {u"O3_8h_24h"_s, 60},
        {u"CO"_s, row.co},
        {u"CO_24h"_s, u"0.7"_s},
        {u"Unheathful"_s, u""_s},
        {u"Measure"_s, u""_s},
        {u"IsPublish"_s, row.published},
    };
    o.insert(u"TimePoint"_s, row.timePoint.isUndefined() ? QJsonValue(timePoint(hour)) : row.timePoint);
    if (!row.timePointStr.isUndefined())
        o.insert(u"TimePointStr"_s, row.timePointStr);
    return o;
}

inline QByteArray feed(const QList<Row> &rows, const QDateTime &hour)
{
    QJsonArray array;
    for (qsizetype i = 0; i < rows.size(); ++i)
        array.append(object(rows[i], hour, int(i)));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The stand-in's cities, a few dozen stations: 北京 (12 stations, "北京市"; PM2.5 70 and PM10 80
// on average: 110, 轻度污染), 上海 (6, "上海市", 良), 广州 (5, "广州", 优, one station without
// figures), 娄底 (3, "娄底市"), 呼和浩特 (2, "呼和浩特市", no figures at all this hour), and
// 北京's district stations around 39.92 N 116.44 E (朝阳区's place in the tests).
inline QList<Row> standIn()
{
    QList<Row> rows;
    // 北京: PM2.5 from 59 to 81 (mean 70), PM10 from 69 to 91 (mean 80), around the city centre.
    for (int i = 0; i < 12; ++i) {
        const int offset = i - 6 + (i >= 6 ? 1 : 0); // -6 … -1, 1 … 6: means of exactly 70 and 80
        rows.append({u"北京市"_s, u"北京站%1"_s.arg(i + 1), 39.90 + 0.03 * (i % 4), 116.30 + 0.04 * (i / 4),
            double(70 + 2 * offset) - (offset > 0 ? 1 : -1),
            u"%1"_s.arg(80 + 2 * offset - (offset > 0 ? 1 : -1))});
    }
    for (int i = 0; i < 6; ++i)
        rows.append(
            {u"上海市"_s, u"上海站%1"_s.arg(i + 1), 31.20 + 0.02 * i, 121.45, 40 + i, u"%1"_s.arg(55 + i)});
    for (int i = 0; i < 5; ++i) {
        Row row{u"广州"_s, u"广州站%1"_s.arg(i + 1), 23.13 + 0.02 * i, 113.26, 20 + i, 30 + i};
        if (i == 4)
            row.pm2_5 = row.pm10 = row.o3 = row.co = row.so2 = row.no2 =
                u"—"_s; // a station that gives nothing
        rows.append(row);
    }
    for (int i = 0; i < 3; ++i)
        rows.append({u"娄底市"_s, u"娄底站%1"_s.arg(i + 1), 27.70 + 0.01 * i, 112.00, 50 + i, 70 + i});
    for (int i = 0; i < 2; ++i) {
        Row row{u"呼和浩特市"_s, u"呼和浩特站%1"_s.arg(i + 1), 40.84, 111.75 + 0.02 * i, QJsonValue::Null,
            u"NA"_s};
        row.so2 = row.no2 = row.o3 = row.co = u"/"_s;
        rows.append(row);
    }
    return rows;
}

// The stand-in's cities and as many more stations of made-up cities as make `count` in all (the
// benchmarks' 2,000, about as many as the platform publishes).
inline QList<Row> standIn(int count)
{
    QList<Row> rows = standIn();
    for (int n = int(rows.size()); n < count; ++n)
        rows.append({u"某%1市"_s.arg(n / 6), u"站%1"_s.arg(n), 22 + (n % 200) * 0.1, 100 + (n / 200) * 0.5,
            20 + n % 60, u"%1"_s.arg(40 + n % 80)});
    return rows;
}

} // namespace StationRows
