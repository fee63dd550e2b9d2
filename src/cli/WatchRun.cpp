// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WatchRun.h"

#include "WatchPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace WatchRun {

namespace {

// This program's file, before any application object says it.
QString programFile()
{
    // Follows the link to the real file, so a start through a symlink still yields the folder that
    // watchProgram() has to search.
    return QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
}

// lumora-watch beside the program (the build tree), else in its private library folder.
QString watchProgram(const QString &program)
{
    const QString dir = QFileInfo(program).absolutePath();
    for (const QString &candidate : {dir + u"/lumora-watch"_s,
             QDir::cleanPath(
                 dir + u'/' + QStringLiteral(LUMORA_WATCH_DIR_FROM_PROGRAM) + u"/lumora-watch"_s)}) {
        const QFileInfo file(candidate);
        // The isFile() test matters because a folder can carry the executable permission as well.
        if (file.isFile() && file.isExecutable())
            return candidate;
    }
    return {};
}

// Becomes lumora-watch with the plan (see src/watch/WatchMain.cpp); returns only when that
// cannot be done.
void becomeWatchProgram(const QString &watch, const WatchRounds::Plan &plan, bool json)
{
    // The first words are read by position: for --json --every 30 北京 they are the watch program's
    // path, 1, 30 and this program's path, then the lookup options, -- and 北京. A pace of 0 means
    // that none was given.
    const QStringList words = QStringList{watch, json ? u"1"_s : u"0"_s,
                                  QString::number(plan.everyMinutes.value_or(0)), plan.program} +
        plan.lookupOptions + QStringList{u"--"_s} + plan.cities;
    // Owns the text that argv only points into, so it must stay alive and unchanged until execv().
    std::vector<QByteArray> bytes;
    for (const QString &word : words)
        bytes.push_back(word.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : bytes)
        argv.push_back(word.data());
    // execv() finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
}

} // namespace

WatchRounds::Plan planFor(const CommandLine::Request &request, const QString &program)
{
    const LookupSettings settings = request.settings();
    WatchRounds::Plan plan;
    plan.program = program;
    // --json is passed whatever the user chose, because it sets the form of each round's lookup;
    // the user's own choice, request.json, travels outside the plan.
    plan.lookupOptions = {u"--json"_s, u"--source"_s, LookupSettings::wordFor(settings.sources)};
    if (request.searchHost)
        plan.lookupOptions << u"--search-host"_s << *request.searchHost;
    if (request.geocoding)
        plan.lookupOptions << u"--open-meteo-geocoding"_s << request.geocoding->toString();
    if (request.airQuality)
        plan.lookupOptions << u"--open-meteo-air-quality"_s << request.airQuality->toString();
    if (request.stationsFeed)
        plan.lookupOptions << u"--stations-feed"_s << request.stationsFeed->toString();
    plan.cities = request.cities;
    plan.everyMinutes = request.everyMinutes;
    // Taken from the settings, so the plan has a search host value even when the option was not
    // given and lookupOptions leaves it out.
    plan.searchHost = settings.searchHost;
    return plan;
}

int run(const CommandLine::Request &request, int &argc, char **argv, const NotifierMaker &notifier)
{
    // Tried before the application object exists. On success nothing below runs; if lumora-watch
    // is not found or exec fails, the watch goes on in this process.
    if (!request.notifyLevel) {
        const QString program = programFile();
        if (const QString watch = watchProgram(program); !watch.isEmpty())
            becomeWatchProgram(watch, planFor(request, program), request.json);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"lumora"_s);
    return watch(request, notifier);
}

int watch(const CommandLine::Request &request, const NotifierMaker &notifier)
{
    // Lives until WatchPrinter::run() returns, so whatever the notifier maker parents to it lasts
    // for the whole watch and is then deleted.
    QObject owner;
    // A level without a maker is dropped along with the notifier, and the watch then runs without
    // notifying.
    const bool notifies = request.notifyLevel && notifier;
    return WatchPrinter::run(planFor(request, QCoreApplication::applicationFilePath()), request.json,
        notifies ? request.notifyLevel : std::nullopt, notifies ? notifier(&owner) : WatchRounds::Notifier());
}

} // namespace WatchRun
