// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupParts.h"

#include "SourceRace.h"

// Gives each client the settings passed in, not the struct's own, and a transport source that
// loads the HTTP plugin only when called.
std::unique_ptr<SecondSource> LookupParts::secondSource(
    const LookupSettings &lookupSettings, std::shared_ptr<StationsClient> &feed) const
{
    return SourceRace::forSettings(lookupSettings, transport(), feed);
}

CityLookups::SecondSourceMaker LookupParts::secondSources() const
{
    // The outer pointer is a slot shared by the maker and its copies, so a feed stored by one
    // source is found by the next.
    auto feed = std::make_shared<std::shared_ptr<StationsClient>>();
    return [network = transport(), feed](
               const LookupSettings &asked) { return SourceRace::forSettings(asked, network, *feed); };
}

std::unique_ptr<OpenMeteoClient> LookupParts::openMeteo(const LookupSettings &lookupSettings) const
{
    return std::make_unique<OpenMeteoClient>(lookupSettings, transport());
}
