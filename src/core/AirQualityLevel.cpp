// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityLevel.h"

#include "AirQualityPassage.h"

#include <limits>

namespace AirQualityLevel {

// The rows of the chart on the 空气质量标准 tab (assets/standards.svg draws the same table).
static constexpr Level Levels[] = {
    {1, 0, 50, u"优", u"参加户外活动呼吸清新空气", 0x00c853},
    {2, 51, 100, u"良", u"可以正常进行室外活动", 0xffde00},
    {3, 101, 150, u"轻度", u"敏感人群减少体力消耗大的户外活动", 0xff7e00},
    {4, 151, 200, u"中度", u"对敏感人群影响较大", 0xe8000b},
    {5, 201, 300, u"重度", u"所有人应适当减少室外活动", 0x8f3f97},
    {6, 301, std::numeric_limits<int>::max(), u"严重", u"尽量不要留在室外", 0x7e0023},
};

std::span<const Level> levels()
{
    return Levels;
}

const Level &forIndex(qint64 index)
{
    for (const Level &level : Levels) {
        if (index <= level.high)
            return level;
    }
    return Levels[std::size(Levels) - 1];
}

static bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u00a0' || c == u'\u3000';
}

// 0-9 and their full-width forms; -1 for anything else.
static int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'\uff10' && c <= u'\uff19')
        return c.unicode() - 0xff10;
    return -1;
}

std::optional<qint64> indexIn(QStringView passage)
{
    const qsizetype label = passage.indexOf(AirQualityPassage::StartLabel);
    if (label < 0)
        return std::nullopt;
    qsizetype at = label + AirQualityPassage::StartLabel.size();
    while (at < passage.size() && isSpace(passage[at]))
        ++at;
    // Longer numbers than any index are held at a value above every level's start.
    constexpr qint64 Ceiling = 1'000'000'000;
    std::optional<qint64> index;
    for (int digit; at < passage.size() && (digit = digitValue(passage[at])) >= 0; ++at)
        index = qMin(index.value_or(0) * 10 + digit, Ceiling);
    return index;
}

} // namespace AirQualityLevel
