// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

// The results area holds one reading per entry; an entry may itself span several lines when the
// page's passage had line breaks in it.
namespace ResultLines {

// Line breaks the way the results area splits text into lines: "\r\n", "\r" and U+2029 become "\n".
QString normalizedBreaks(QStringView text);

// Does `lines` hold `entry` (split at "\n") as a run of whole lines? Lines are compared under
// the locale's rules without regard to letter case.
bool holds(const QStringList &lines, QStringView entry, const QLocale &locale = QLocale());

} // namespace ResultLines
