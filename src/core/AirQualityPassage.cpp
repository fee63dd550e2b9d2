// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityPassage.h"

#include "Unit_Ostrel_StringSearch.h"

namespace AirQualityPassage {

QStringView trimControls(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

static QString withoutNoise(QStringView text)
{
    // One pass: each search resumes after the occurrence just removed, so an occurrence formed
    // by the text on both sides of a removed one stays.
    QString out;
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(Noise, from)) >= 0; from = at + Noise.size()) {
        if (out.isNull())
            out.reserve(text.size());
        out.append(text.sliced(from, at - from));
    }
    if (from == 0)
        return text.toString();
    out.append(text.sliced(from));
    return out;
}

QString cut(QStringView pageText)
{
    const QString cleaned = withoutNoise(pageText);
    QStringView t = cleaned;
    // Every result page for the query names the index somewhere; only the label with its colon
    // begins a reading. Without it the top of the page (the search box, "抱歉，没有找到…") would
    // pass for one.
    const qsizetype start = t.indexOf(StartLabel);
    if (start < 0)
        return {};
    t = t.sliced(start);
    t = trimControls(t);
    const qsizetype end = t.indexOf(EndLabel);
    if (end < 0)
        return {};
    t = trimControls(t.first(end));
    if (t.isEmpty() || !MatchWildcard(t, AcceptPattern))
        return {};
    return t.toString();
}

} // namespace AirQualityPassage
