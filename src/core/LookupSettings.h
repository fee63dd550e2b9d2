// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <chrono>
#include <optional>

// Where lookups look, and for how long: the one owner of each source's time limit. The window and
// the command line both start from defaults() and hand their settings to what looks up
// (LookupParts); the command line's options and the tests change what they need.
struct LookupSettings
{
    // The sources a lookup asks, in order.
    enum class Sources {
        Auto, // the search page, then the national stations and Open-Meteo at once when the page
              // gives no reading
        SearchPage, // the search page alone
        OpenMeteo, // Open-Meteo alone
        Stations, // the national stations alone
    };

    // No lookup may keep the user waiting for ever: a search page whose tracker script or
    // picture never finishes, or a server that accepts the connection and never answers, would
    // otherwise leave a lookup under way until the next one. Twenty seconds is far longer than
    // any search page takes on a slow connection, and short enough to try again.
    static constexpr std::chrono::milliseconds SearchTimeLimit{20'000};
    // Open-Meteo answers two small JSON requests, for a lookup's second source and for the trend
    // alike, within the stations' limit beside it.
    static constexpr std::chrono::milliseconds SecondSourceTimeLimit{5'000};
    // The stations' feed is larger; asked beside Open-Meteo, with the search page's limit the
    // whole lookup stays within 26 seconds.
    static constexpr std::chrono::milliseconds StationsTimeLimit{6'000};

    // The one host (host or host:port) the search page comes from.
    QString searchHost;
    Sources sources = Sources::Auto;
    // Open-Meteo's two services.
    QUrl geocoding;
    QUrl airQuality;
    std::chrono::milliseconds searchTimeLimit = SearchTimeLimit;
    // The national platform's feed of every station.
    QUrl stationsFeed;
    std::chrono::milliseconds secondSourceTimeLimit = SecondSourceTimeLimit;
    std::chrono::milliseconds stationsTimeLimit = StationsTimeLimit;

    bool asksSearchPage() const { return sources == Sources::Auto || sources == Sources::SearchPage; }
    bool asksOpenMeteo() const { return sources == Sources::Auto || sources == Sources::OpenMeteo; }
    bool asksStations() const { return sources == Sources::Auto || sources == Sources::Stations; }
    bool asksSecondSource() const { return sources != Sources::SearchPage; }

    // The program's configured hosts and addresses.
    static LookupSettings defaults();

    // The option's words: auto, search, open-meteo, stations.
    static std::optional<Sources> sourcesFrom(QStringView word);
    static QString wordFor(Sources sources);
};
