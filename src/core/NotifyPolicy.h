// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "AirQualityLevel.h"

#include <QHash>
#include <QString>

// When a watch tells the desktop about a city: once when its level rises to the threshold or
// above (at the first reading too), once when it falls below again. A reading on the same side
// as the one before says nothing, and so does a round without a reading.
class NotifyPolicy
{
public:
    static constexpr int MinLevel = 1;
    static constexpr int MaxLevel = 6;

    enum class Change { None, Rise, Fall };

    // Notifies from level `threshold` (MinLevel to MaxLevel) up.
    explicit NotifyPolicy(int threshold)
        : m_threshold(threshold)
    { }

    // A city's new reading, of level `grade`: what the desktop is told.
    Change reading(const QString &city, int grade);

    // The notification's summary: 北京空气：186，4级 中度污染, or on a fall
    // 北京空气好转：95，2级 良.
    static QString summary(
        Change change, const QString &city, qint64 index, const AirQualityLevel::Level &level);
    // Its urgency hint: critical (2) from 5级 up, else normal (1).
    static int urgency(const AirQualityLevel::Level &level);

private:
    enum class Side { Below, Above };
    int m_threshold;
    QHash<QString, Side> m_sides; // each city's side of the threshold at its last reading
};
