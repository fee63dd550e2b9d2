// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>

// The command line's own sentences on stderr: its usage errors, the short usage hint, and the
// lines that put a city's outcome or a failure of the terminal around the core's sentences. Each
// is made from named values in one arg() call, so that a value typed with "%2" in it stays as
// typed. The help is helpText() in CommandLine.cpp; a lookup's outcome sentences are the core's
// (Sentences.h).
namespace CommandLineSentences {

// Usage errors.
QString unknownOption(QStringView argument);
QString unknownOptionLikeCity(QStringView argument); // -北京: a city's name, written after --
QString missingValue(QStringView option);
QString unwantedValue(QStringView option);
QString searchHostPortOutOfRange(QStringView port);
QString searchHostUnreadable(QStringView value);
QString searchHostRestrictedPort(int port);
QString sourceUnknown(QStringView value);
QString addressNotHttp(QStringView option, QStringView value);
QString cityEmpty();
QString cityTooLong(QStringView beginning, qsizetype length, qsizetype maxLength);
QString needsCity(QStringView option); // --json 要与城市名称一起用
QString trayNeedsOneCity();
QString needsWatchOrTray(QStringView option);
QString watchOrTray();
QString trendWith(QStringView option);
QString jsonWithTray();
QString everyOutOfRange(QStringView value, int min, int max);
QString notifyOutOfRange(QStringView value, int min, int max);
QString usageHint();

// A run's lines on stderr.
QString cityOutcome(QStringView city, QStringView message, QStringView secondSourceMessage);
QString trendFailed(QStringView city, QStringView message);
QString noDisplay();
// A run that needs the desktop part was started without it (the program sends such runs there).
QString needsDesktopPart();
QString stdoutUnwritable(QStringView why);

} // namespace CommandLineSentences
