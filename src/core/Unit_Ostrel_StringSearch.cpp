// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Unit_Ostrel_StringSearch.h"

// The pattern is read as star-separated segments: head*mid*mid*...*tail. The head must match at
// the start of the text and the tail at its end; each middle segment is then taken at its
// earliest place after the previous one. Taking the earliest place never loses a match, because
// whatever followed a later place also follows an earlier one (a star in between absorbs the
// difference), so no backtracking is needed. Runs of plain characters are found with Qt's
// substring search, which is what makes the usual "*phrase*" cost about as much as a contains().

namespace {

constexpr char16_t AnyRun = u'*';
constexpr char16_t AnyUnit = u'?';

// Does Segment (no stars) match Text at Pos? The caller makes sure it fits.
bool matchesAt(QStringView Text, qsizetype Pos, QStringView Segment)
{
    for (qsizetype i = 0; i < Segment.size(); ++i) {
        if (Segment[i] != AnyUnit && Segment[i] != Text[Pos + i])
            return false;
    }
    return true;
}

// Earliest position >= From at which Segment (non-empty, no stars) lies wholly inside Text,
// or -1.
qsizetype findSegment(QStringView Text, qsizetype From, QStringView Segment)
{
    if (Text.size() - From < Segment.size())
        return -1;

    // The longest run without "?" serves as the anchor searched for; every place it is found
    // is a candidate for the whole segment, and candidates come in increasing order.
    qsizetype anchorAt = 0, anchorSize = 0;
    for (qsizetype i = 0; i < Segment.size();) {
        if (Segment[i] == AnyUnit) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < Segment.size() && Segment[j] != AnyUnit)
            ++j;
        if (j - i > anchorSize) {
            anchorAt = i;
            anchorSize = j - i;
        }
        i = j;
    }
    if (anchorSize == Segment.size())
        return Text.indexOf(Segment, From);
    if (anchorSize == 0)
        return From; // only "?": fits, so it matches right here

    const QStringView anchor = Segment.sliced(anchorAt, anchorSize);
    const qsizetype after = Segment.size() - anchorAt - anchorSize;
    const QStringView room = Text.first(Text.size() - after);
    for (qsizetype at = From + anchorAt; (at = room.indexOf(anchor, at)) >= 0; ++at) {
        if (matchesAt(Text, at - anchorAt, Segment))
            return at - anchorAt;
    }
    return -1;
}

} // namespace

bool MatchWildcard(QStringView Text, QStringView Pattern)
{
    const qsizetype firstStar = Pattern.indexOf(AnyRun);
    if (firstStar < 0)
        return Text.size() == Pattern.size() && matchesAt(Text, 0, Pattern);

    const qsizetype lastStar = Pattern.lastIndexOf(AnyRun);
    const QStringView head = Pattern.first(firstStar);
    const QStringView tail = Pattern.sliced(lastStar + 1);
    if (head.size() + tail.size() > Text.size())
        return false;
    if (!matchesAt(Text, 0, head) || !matchesAt(Text, Text.size() - tail.size(), tail))
        return false;

    // The middle segments must fit between head and tail, in order, without overlapping.
    const QStringView room = Text.first(Text.size() - tail.size());
    qsizetype at = head.size();
    QStringView rest = Pattern.sliced(firstStar + 1, lastStar - firstStar); // ends in a star
    while (!rest.isEmpty()) {
        const qsizetype star = rest.indexOf(AnyRun);
        const QStringView segment = rest.first(star);
        rest = rest.sliced(star + 1);
        if (segment.isEmpty())
            continue; // consecutive stars
        const qsizetype found = findSegment(room, at, segment);
        if (found < 0)
            return false;
        at = found + segment.size();
    }
    return true;
}
