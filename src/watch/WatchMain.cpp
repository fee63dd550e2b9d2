// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// lumora-watch: the watch that `lumora --watch` (without --notify) becomes, a Qt Core program and
// nothing more, so that between its rounds it holds what a bare Qt Core program with one timer
// holds. Not for users: `lumora --watch` starts it in its own place (exec), with
//
//   lumora-watch JSON EVERY PROGRAM [OPTION…] -- CITY…
//
// JSON 1 for records, 0 for lines; EVERY the pace in minutes, 0 for every hour at minute 40;
// PROGRAM the lumora that looks each round up, with its lookup options.
#include "WatchPrinter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const qsizetype cities = arguments.indexOf(u"--"_s);
    if (arguments.size() < 3 || cities < 3) {
        std::fprintf(stderr, "lumora-watch: started by lumora --watch, not by hand\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"lumora"_s);
    WatchRounds::Plan plan;
    plan.program = arguments[2];
    plan.lookupOptions = arguments.mid(3, cities - 3);
    plan.cities = arguments.mid(cities + 1);
    if (const int every = arguments[1].toInt(); every > 0)
        plan.everyMinutes = every;
    return WatchPrinter::run(plan, arguments[0] == u"1"_s);
}
