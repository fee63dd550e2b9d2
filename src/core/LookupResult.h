// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "AirQualityLevel.h"
#include "NavigationEnd.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// What one lookup gave: the line for the results area, if any, and the one sentence that says
// how the lookup ended. The window and the command line both take their results from here.
struct LookupResult
{
    enum class Outcome { Reading, NoReading, HttpError, Unreachable, TimedOut, Blocked };

    // No lookup may keep the user waiting for ever: a search page whose tracker script or
    // picture never finishes, or a server that accepts the connection and never answers, would
    // otherwise leave a lookup under way until the next one. Twenty seconds is far longer than
    // any search page takes on a slow connection, and short enough to try again.
    static constexpr std::chrono::milliseconds TimeLimit{20'000};

    Outcome outcome = Outcome::NoReading;
    QString city;
    // The city followed by the passage (line breaks made "\n"); empty without a reading.
    QString line;
    // The index right after the passage's label, and its level; none without a number.
    std::optional<qint64> index;
    const AirQualityLevel::Level *level = nullptr;
    // The sentence the status bar shows (and the command line prints for a failure).
    QString message;

    // The result of a lookup for `city` that ended as `end`.
    static LookupResult evaluate(const QString &city, const NavigationEnd &end);
    // What the status bar says while the lookup loads.
    static QString loadingMessage(QStringView city);
    // One word for the outcome, for scripts: reading, no-reading, http-error, unreachable, timeout,
    // blocked.
    static QString outcomeWord(Outcome outcome);
    // The level in words ("2级 良"), for the reading's line.
    static QString levelWords(const AirQualityLevel::Level &level);
    // Why the engine could not reach `host`, as one sentence.
    static QString unreachableMessage(const NavigationEnd::Error &error, const QString &host);
};
