// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CityName.h"

#include <QTextBoundaryFinder>

namespace CityName {

QString fromBoxText(QStringView text)
{
    return text.toString().simplified();
}

qsizetype length(QStringView city)
{
    // Grapheme clusters, as Unicode defines what a reader takes for one character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, city);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

Verdict judge(QStringView city)
{
    if (city.isEmpty())
        return Verdict::Empty;
    // Counting is only needed near the cap: every character is at least one UTF-16 unit.
    if (city.size() <= MaxLength)
        return Verdict::Fits;
    return length(city) > MaxLength ? Verdict::TooLong : Verdict::Fits;
}

} // namespace CityName
