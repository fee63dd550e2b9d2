// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupSettings.h"

#include "LumoraConfig.h"

using namespace Qt::StringLiterals;

// Builds the settings that lookups start from out of configured UTF-16 constants, and turns the
// choice of sources into its option word and back. Only the host and the three addresses are set
// here; sources and time limits keep the header's initial values.
LookupSettings LookupSettings::defaults()
{
    LookupSettings settings;
    settings.searchHost = QString::fromUtf16(LumoraConfig::SearchHost);
    settings.geocoding = QUrl(QString::fromUtf16(LumoraConfig::OpenMeteoGeocoding));
    settings.airQuality = QUrl(QString::fromUtf16(LumoraConfig::OpenMeteoAirQuality));
    settings.stationsFeed = QUrl(QString::fromUtf16(LumoraConfig::StationsFeed));
    return settings;
}

std::optional<LookupSettings::Sources> LookupSettings::sourcesFrom(QStringView word)
{
    // Each candidate is compared through wordFor(), so both directions share one spelling. The
    // match is exact: "auto" gives Auto, "Auto" gives nullopt.
    for (Sources s : {Sources::Auto, Sources::SearchPage, Sources::OpenMeteo, Sources::Stations})
        if (word == wordFor(s))
            return s;
    return std::nullopt;
}

QString LookupSettings::wordFor(Sources sources)
{
    switch (sources) {
    case Sources::Auto:
        return u"auto"_s;
    case Sources::SearchPage:
        return u"search"_s;
    case Sources::OpenMeteo:
        return u"open-meteo"_s;
    case Sources::Stations:
        return u"stations"_s;
    }
    return {};
}
