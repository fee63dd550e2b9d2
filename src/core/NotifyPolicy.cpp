// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "NotifyPolicy.h"

using namespace Qt::StringLiterals;

NotifyPolicy::Change NotifyPolicy::reading(const QString &city, int grade)
{
    const Side side = grade >= m_threshold ? Side::Above : Side::Below;
    const auto known = m_sides.constFind(city);
    const bool first = known == m_sides.cend();
    const Side before = first ? Side::Below : *known;
    m_sides.insert(city, side);
    if (side == before)
        return Change::None;
    return side == Side::Above ? Change::Rise : Change::Fall;
}

QString NotifyPolicy::summary(
    Change change, const QString &city, qint64 index, const AirQualityLevel::Level &level)
{
    const QString words = change == Change::Fall ? u"空气好转"_s : u"空气"_s;
    // The standard's full name of a polluted level (中度污染), where the chart has room for the
    // first word alone.
    const QString name = level.grade >= 3 ? level.name.toString() + u"污染"_s : level.name.toString();
    // One arg() call: a city typed with "%2" in it stays as typed.
    return u"%1%2：%3，%4级 %5"_s.arg(
        city, words, QString::number(index), QString::number(level.grade), name);
}

int NotifyPolicy::urgency(const AirQualityLevel::Level &level)
{
    return level.grade >= 5 ? 2 : 1;
}
