// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "HttpTransport.h"
#include "LookupSettings.h"
#include "SecondSource.h"
#include "StationsClient.h"

#include <memory>

// The national stations and Open-Meteo asked at once: the stations' reading when it comes within
// their time limit, else Open-Meteo's; without either, a failure that says why for both.
namespace SourceRace {

std::unique_ptr<SecondSource> make(
    std::unique_ptr<SecondSource> stations, std::unique_ptr<SecondSource> model);

// The source the settings ask after the search page, or in its place: the race, the stations
// alone or Open-Meteo alone; none for the search page alone. `feed` is the client the stations'
// sources share, made here when there is none yet for the settings' feed.
std::unique_ptr<SecondSource> forSettings(
    const LookupSettings &settings, const TransportSource &transport, std::shared_ptr<StationsClient> &feed);

} // namespace SourceRace
