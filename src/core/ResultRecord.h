// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "LookupResult.h"
#include "OpenMeteoClient.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A lookup's result as a record: the one place that says what the command line's JSON Lines
// (--json) hold for a city, field by field, beside the result they describe.
namespace ResultRecord {

// The line the window adds, as one line: each line break, with the white space around it, is
// one space.
QString oneLine(const QString &line);

// The city's record: its line, index, level and advice, the outcome and its sentence, where the
// reading came from, on which scale, for which hour, and its figures; null where there is none.
QJsonObject of(const LookupResult &result);
// The city's trend added to its record: its 48 hours around `now`, or null with the sentence
// that says why there are none.
void addTrend(QJsonObject &record, const OpenMeteoClient::Answer &answer, const QDateTime &now);

// The record as one line of JSON, without its line break.
QString jsonLine(const QJsonObject &record);

} // namespace ResultRecord
