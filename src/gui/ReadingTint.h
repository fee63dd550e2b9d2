// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "AirQualityLevel.h"

#include <QColor>

// The pale tint of a level's chart colour that a reading's line is shown on: light enough for
// the results area's dark text to stay as readable as on white.
inline QColor readingTint(const AirQualityLevel::Level &level)
{
    constexpr int Percent = 22; // of the level's colour, the rest white
    const auto mix = [](int channel) { return 255 - (255 - channel) * Percent / 100; };
    const QColor colour = QColor::fromRgb(level.rgb);
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}
