// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "AirQualityLevel.h"
#include "LookupSettings.h"
#include "NavigationEnd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <chrono>
#include <optional>

// What one lookup gave: the line for the results area, if any, and the one sentence that says
// how the lookup ended. The window and the command line both take their results from here.
struct LookupResult
{
    // NoFigure: the page has the passage, but no number in it ("空气质量指数：暂无"): its line is
    // added all the same, yet it is no reading to stop at.
    enum class Outcome { Reading, NoReading, NoFigure, HttpError, Unreachable, TimedOut, Blocked };

    // Where a reading came from.
    enum class Source { SearchPage, OpenMeteo, Stations };
    // A pollutant's concentration: µg/m³, CO in mg/m³.
    struct Concentration
    {
        QString pollutant; // "PM2.5", "PM10", "O3", "NO2", "SO2", "CO"
        double value = 0;
    };

    // The scale every index is on: China's, as the monitoring stations and Lumora's sums give it.
    static constexpr QStringView Scale = u"HJ 633-2026";

    Outcome outcome = Outcome::NoReading;
    QString city;
    // The city followed by the passage (line breaks made "\n"); empty without a reading.
    QString line;
    // A reading from the second source after a page whose passage had no figure: the page's own
    // line, which is added before the reading's.
    QString searchLine;
    // The index right after the passage's label, and its level; none without a number.
    std::optional<qint64> index;
    const AirQualityLevel::Level *level = nullptr;
    // The sentence the status bar shows (and the command line prints for a failure).
    QString message;
    // The search page's HTTP status, when it was an error.
    int httpStatus = 0;

    Source source = Source::SearchPage;
    // The search address the lookup loaded (none when it asked Open-Meteo alone): the user can
    // open it in a browser of their own.
    QUrl searchAddress;
    // The hour the figures are for, where the source says (Open-Meteo does; a search page not).
    QDateTime observed;
    // The pollutant whose index is the AQI, when the AQI is above 50 and the source says.
    QString primaryPollutant;
    QList<Concentration> concentrations;
    // A reading from the second source: how the search page ended, and its sentence.
    std::optional<Outcome> searchOutcome;
    QString searchMessage;
    QString searchReason; // the same in a few words, as the reading's sentence has it
    // No reading from either source: why the second source gave none.
    QString secondSourceMessage;
    // A stations reading: how many stations it is the mean of, and for a place not listed as a
    // city how far the farthest of them is (km).
    std::optional<int> stations;
    std::optional<int> withinKm;
    // Each source after the search page that was asked and gave no reading, and why.
    struct Unread
    {
        Source source;
        QString message;
    };
    QList<Unread> unread;

    // The result of a lookup for `city` that ended as `end`.
    static LookupResult evaluate(const QString &city, const NavigationEnd &end);
    // What the status bar says of a reading with a number.
    static QString readingMessage(const QString &city, qint64 index, const AirQualityLevel::Level &level);
    // What the status bar says while the lookup loads.
    static QString loadingMessage(QStringView city);
    // One word for the outcome, for scripts: reading, no-reading, no-figure, http-error, unreachable,
    // timeout, blocked.
    static QString outcomeWord(Outcome outcome);
    // The level in words ("2级 良"), for the reading's line.
    static QString levelWords(const AirQualityLevel::Level &level);
    // The lookup's result once the second source has answered too: its reading (with the search
    // page's reason beside it), else the search page's own result with the second source's reason.
    static LookupResult withSecondSource(const LookupResult &search, const LookupResult &second);
    // What the status bar says of a reading from the model or the stations, with why the search
    // page gave none (nothing when it was not asked), in the shape of a page's reading:
    // 北京：80，2级 良（模型估算；搜索网站要求人机验证）。可以正常进行室外活动。
    // 北京：110，3级 轻度（国控站点；搜索网站要求人机验证）。敏感人群减少体力消耗大的户外活动。
    static QString modelReadingMessage(const LookupResult &reading, const QString &reason);
    // The search page's outcome in a few words, for the sentence of a second-source reading.
    static QString searchReasonWords(const LookupResult &search);
    // Why the engine could not reach `host`, as one sentence.
    static QString unreachableMessage(const NavigationEnd::Error &error, const QString &host);
    // The source in one word, for scripts: search, open-meteo, stations.
    static QString sourceWord(Source source);
};
