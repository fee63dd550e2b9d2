// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ResultLines.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ResultLines {

// Prepares and compares text for the results area: normalizedBreaks() makes the line breaks
// uniform, and holds() looks for an entry's lines, lower-cased, next to each other and in order.
QString normalizedBreaks(QStringView text)
{
    QString out = text.toString();
    // The pair goes first; otherwise the next step would make two breaks of it.
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\r', u'\n');
    out.replace(QChar::ParagraphSeparator, u'\n');
    return out;
}

bool holds(const QStringList &lines, QStringView entry, const QLocale &locale)
{
    QStringList wanted;
    for (QStringView line : entry.split(u'\n'))
        wanted.append(locale.toLower(line.toString()));
    if (wanted.size() > lines.size())
        return false;
    QStringList held;
    held.reserve(lines.size());
    for (const QString &line : lines)
        held.append(locale.toLower(line));
    // With 3 lines held and 2 wanted, the run can start at 0 or 1.
    for (qsizetype first = 0; first + wanted.size() <= held.size(); ++first) {
        if (std::equal(wanted.cbegin(), wanted.cend(), held.cbegin() + first))
            return true;
    }
    return false;
}

} // namespace ResultLines
