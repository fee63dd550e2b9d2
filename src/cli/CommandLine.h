// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "DesktopParts.h"
#include "LookupSettings.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The program's command line: with no city it starts the window; with cities it looks each up
// on a page nobody sees and prints the readings, without a window or a display:
//
//   lumora [-h|--help] [-v|--version]
//   lumora [--json] [--trend] [--search-host HOST[:PORT]] [--source auto|search|open-meteo]
//          [--open-meteo-geocoding URL] [--open-meteo-air-quality URL] [--stations-feed URL] [--] 城市
//          [城市…]
//   lumora --watch [--every MINUTES] [--notify LEVEL] [--json] [lookup options] [--] 城市 [城市…]
//   lumora --tray [--every MINUTES] [--notify LEVEL] [lookup options] [--] 城市
//
// The options are read before Qt is started, so --help, --version and a usage error need no
// display and load no platform plugin.
namespace CommandLine {

// What the command line asks for.
struct Request
{
    enum class Action { Window, Help, Version, LookUp, Watch, Tray, UsageError };
    Action action = Action::Window;
    bool json = false;
    // Each city's last and next 24 hours from Open-Meteo, after its reading.
    bool trend = false;
    std::optional<QString> searchHost;
    std::optional<LookupSettings::Sources> sources;
    std::optional<QUrl> geocoding;
    std::optional<QUrl> airQuality;
    std::optional<QUrl> stationsFeed;
    // A watch: its pace in minutes (none: every hour at minute 40), and the level from which it
    // notifies the desktop (none: it does not).
    std::optional<int> everyMinutes;
    std::optional<int> notifyLevel;
    // Already cleaned the way the window cleans its city box.
    QStringList cities;
    // For a usage error: the one line that says what is wrong.
    QString error;

    // The lookups' settings: the program's, with what the options change.
    LookupSettings settings() const;
    // The run needs the program's desktop part (DesktopParts): the window, the tray, a lookup
    // that asks the search page, a watch that notifies.
    bool needsDesktop() const;
};

// Exit statuses of a lookup run.
enum ExitStatus : int {
    EveryCityRead = 0,
    SomeCityUnread = 1, // or the engine could not be loaded
    NoDisplay = 1, // no city, and no display to open the window on
    NoTray = 1, // --tray without a tray on the desktop (and without --notify)
    UsageError = 2,
    // A termination signal gives 128 + its number (Ctrl+C: 130).
    SignalBase = 128,
};

// The arguments after the program's name, as the system passed them.
QStringList arguments(int argc, char **argv);
Request parse(const QStringList &arguments);

QString helpText();
QString versionText();
// The hint printed after a usage error.
QString usageHint();

// Says that the window has no display to open on, and how to look a city up without it;
// returns the exit status.
int refuseWindowWithoutDisplay();

// Says that the program cannot go on (its desktop part could not be loaded); returns the exit
// status.
int refuse(const QString &why);

// Handles every request but Window and Tray (the program starts those): prints what it asks for
// and returns the exit status. A lookup run starts its own application object from argc and
// argv. What needs the desktop (needsDesktop()) comes from `desktop`; without it such a request
// is refused.
int run(const Request &request, int &argc, char **argv, const DesktopParts &desktop = {});

} // namespace CommandLine
