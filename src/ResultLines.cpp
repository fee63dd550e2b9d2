/*
 * Finds an entry of one or more lines as a consecutive run in a list, ignoring case.
 */
#include "ResultLines.h"

namespace ResultLines {

QString normalizedBreaks(QStringView text)
{
    QString out = text.toString();
    // Pairs go first, or each would become two breaks.
    out.replace(u"\r\n"_qs, u"\n"_qs);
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
    // With five lines and a two-line entry, first runs from 0 to 3.
    for (qsizetype first = 0; first + wanted.size() <= lines.size(); ++first) {
        qsizetype i = 0;
        while (i < wanted.size() && locale.toLower(lines[first + i]) == wanted[i])
            ++i;
        if (i == wanted.size())
            return true;
    }
    return false;
}

} // namespace ResultLines
