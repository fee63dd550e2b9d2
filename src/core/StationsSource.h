// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "LookupSettings.h"
#include "SecondSource.h"
#include "StationsClient.h"

#include <memory>

// The source on the national stations: the city's own stations by name, or, for a place the
// platform does not list as a city, the stations near where Open-Meteo's geocoding puts it. The
// feed comes from a client that several sources share, so that one download serves a run.
namespace StationsSource {

// The source for the settings' time limit and geocoding service; `feed` downloads the feed and
// `transport` asks for a place.
std::unique_ptr<SecondSource> make(
    const LookupSettings &settings, std::shared_ptr<StationsClient> feed, TransportSource transport);

// What a lookup makes of a figure for `city` (a reading), or of a failure's sentence.
LookupResult readingOf(const QString &city, const StationFeed::Figure &figure);
LookupResult failureOf(const QString &city, LookupResult::Outcome outcome, const QString &message);

} // namespace StationsSource
