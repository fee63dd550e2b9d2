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

// How the program is made to trust the stations' stand-in.
enum class StationsTrust {
    // Its certificate is among the system's authorities (/etc/ssl/certs, under its subject hash),
    // where Qt finds a public platform's authority as a handshake needs it: the program runs
    // without SSL_CERT_FILE, as a user's does. bench/run puts it there in a mount namespace of
    // its own.
    SystemStore,
    // SSL_CERT_FILE names it: the program then also reads the system's whole bundle to trust it
    // beside the file's, which a user's run does not.
    CertificateFile,
};

// SystemStore when a file of /etc/ssl/certs named as OpenSSL looks authorities up holds the
// certificate of `certificateFile`.
StationsTrust stationsTrust(const QString &certificateFile);
// One sentence for the table's notes.
QString describe(StationsTrust trust);

// The national stations' feed served on this machine over HTTPS, the file of the certificate it
// shows, and how the program trusts it.
struct StationsAddress
{
    QString feed, certificateFile;
    StationsTrust trust = StationsTrust::CertificateFile;
};

// The command line's rows: one city and ten cities through the search page, and one city by the
// second source alone (`--source open-meteo`) and by the stations alone (`--source stations`),
// each beside one city through the search page.
QList<Row> measure(const QString &lumora, const QString &searchHost, const QString &pageUrl,
    const QString &chromium, const MeteoAddresses &meteo, const StationsAddress &stations, int runs,
    int maxRuns);

} // namespace BenchCommandLine
