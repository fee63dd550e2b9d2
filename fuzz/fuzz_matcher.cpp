// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// libFuzzer target: MatchWildcard against a slow, plainly right dynamic programme.
//
// Input: the first byte is the pattern length in bytes, the pattern follows, the rest is the
// text. A byte below 0x80 is that ASCII code unit (so "*", "?", "a" and U+0000 are easy to reach);
// a byte from 0x80 up stands for a unit from U+D800 on, so lone surrogate halves show up too.

#include "Unit_Ostrel_StringSearch.h"
#include "WildcardReference.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QString decode(const uint8_t *data, size_t size)
{
    QString s(qsizetype(size), Qt::Uninitialized);
    for (size_t i = 0; i < size; ++i)
        s[qsizetype(i)] = QChar(data[i] < 0x80 ? char16_t(data[i]) : char16_t(0xD800 - 0x80 + data[i]));
    return s;
}

// Printable ASCII as it is, everything else as \uXXXX, so NULs and lone surrogates show.
std::string escaped(const QString &s)
{
    std::string out;
    for (const QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\') {
            out += char(c.unicode());
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c.unicode()));
            out += buffer;
        }
    }
    return out;
}

void check(const QString &text, const QString &pattern)
{
    const bool expected = referenceMatch(text, pattern);
    if (MatchWildcard(text, pattern) == expected)
        return;
    std::fprintf(stderr, "MatchWildcard(\"%s\", \"%s\") should be %s\n", escaped(text).c_str(),
        escaped(pattern).c_str(), expected ? "true" : "false");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024)
        return 0;
    const size_t patternSize = qMin(size_t(data[0]), size - 1);
    const QString pattern = decode(data + 1, patternSize);
    const QString text = decode(data + 1 + patternSize, size - 1 - patternSize);

    check(text, pattern);
    // The same pattern floating anywhere in the text.
    check(text, u'*' + pattern + u'*');
    return 0;
}
