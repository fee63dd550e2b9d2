// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "Verdict.h"

#include <QList>
#include <QString>

// The command line's figures: `lumora 北京` from process start to exit beside headless Chromium
// printing the same page's DOM, and ten cities in one call beside one city. Each pair runs
// interleaved, `runs` times after one round to warm the disk cache, and more, up to `maxRuns`,
// while a goal is undecided; medians, and the ratios with their intervals (see Verdict.h).
namespace BenchCommandLine {

struct Row
{
    QString what, lumora, reference, ratio, goal;
    QString figure; // the goal and the ratio, for the summary
    Verdict::Outcome outcome;
};

// `lumora` is the program, `searchHost` the local server's host:port, `pageUrl` the same page as
// a plain address for Chromium. Empty with a message on stderr when a run fails.
// Open-Meteo's two services, served on this machine.
struct MeteoAddresses
{
    QString geocoding, airQuality;
};

// The national stations' feed served on this machine over HTTPS, and the file of the certificate
// that makes the program trust it (SSL_CERT_FILE).
struct StationsAddress
{
    QString feed, certificateFile;
};

// The command line's rows: one city and ten cities through the search page, and one city by the
// second source alone (`--source open-meteo`) and by the stations alone (`--source stations`),
// each beside one city through the search page.
QList<Row> measure(const QString &lumora, const QString &searchHost, const QString &pageUrl,
    const QString &chromium, const MeteoAddresses &meteo, const StationsAddress &stations, int runs,
    int maxRuns);

} // namespace BenchCommandLine
