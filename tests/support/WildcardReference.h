// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringView>

#include <vector>

// The wildcard test as a straightforward dynamic programme over (text prefix, pattern prefix):
// slow, but plainly right. The matcher's tests and fuzzer compare against it.
inline bool referenceMatch(QStringView text, QStringView pattern)
{
    // row[i]: does pattern[0, p) match text[0, i)?
    std::vector<char> row(text.size() + 1, 0), next(text.size() + 1, 0);
    row[0] = 1;
    for (qsizetype p = 0; p < pattern.size(); ++p) {
        const QChar c = pattern[p];
        next[0] = c == u'*' && row[0];
        for (qsizetype i = 1; i <= text.size(); ++i) {
            if (c == u'*')
                next[i] = row[i] || next[i - 1];
            else
                next[i] = row[i - 1] && (c == u'?' || c == text[i - 1]);
        }
        row.swap(next);
    }
    return row[text.size()];
}
