// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringView>

#include <optional>
#include <span>

// The PM2.5 index levels of the program's standards chart, and the index a passage gives.
namespace AirQualityLevel {

struct Level
{
    int grade; // 1 to 6
    int low; // the first index of the level
    int high; // the last index of the level; the highest level has no end
    QStringView name; // 优, 良, …
    QStringView advice; // the chart's advice, without a full stop
    quint32 rgb; // the chart's colour for the level, 0xRRGGBB
};

// The chart's six rows, from 1级 up.
std::span<const Level> levels();

// The level an index falls in (0 to 50 is 1级, above 300 is 6级).
const Level &forIndex(qint64 index);

// The index right after the first "空气质量指数：" in a passage: spaces (ASCII, no-break and
// ideographic) may stand between, and digits may be full-width. None when no digit follows.
std::optional<qint64> indexIn(QStringView passage);

} // namespace AirQualityLevel
