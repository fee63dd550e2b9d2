// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// libFuzzer target: AirQualityPassage::cut on arbitrary UTF-16 (the input read as little-endian
// code units; an odd last byte is dropped). Whatever the page text, the passage is empty or
// holds the phrase, has no control or blank unit at either end, and stops before the end label.

#include "AirQualityPassage.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &page, const QString &passage)
{
    std::fprintf(stderr, "cut(): %s\npage (%lld units): %s\npassage (%lld units): %s\n", what,
        static_cast<long long>(page.size()), qPrintable(page), static_cast<long long>(passage.size()),
        qPrintable(passage));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString page(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < page.size(); ++i)
        page[i] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));

    const QString passage = AirQualityPassage::cut(page);
    if (passage.isEmpty())
        return 0;
    if (!passage.contains(u"空气质量指数"))
        fail("passage without the phrase", page, passage);
    if (passage.front().unicode() <= 32 || passage.back().unicode() <= 32)
        fail("passage not trimmed", page, passage);
    if (passage.contains(u"数据来源："))
        fail("passage runs into the end label", page, passage);
    return 0;
}
