// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupParts.h"

#include "DocumentVerdict.h"
#include "SourceRace.h"

BrowserEngineFactory *LookupParts::engineFactory(QString *error) const
{
    return PluginLoader::engine(plugins, error);
}

std::unique_ptr<BrowserEngine> LookupParts::engine(
    QObject *owner, BrowserEngine::Events events, bool silent, QString *error) const
{
    BrowserEngineFactory *factory = engineFactory(error);
    if (!factory)
        return nullptr;
    // The text rules are the program's: the engine is handed them.
    if (!events.judge)
        events.judge = judgeDocument;
    std::unique_ptr<BrowserEngine> made = factory->create(owner, std::move(events));
    made->setSilent(silent);
    return made;
}

std::unique_ptr<SecondSource> LookupParts::secondSource(
    const LookupSettings &lookupSettings, std::shared_ptr<StationsClient> &feed) const
{
    return SourceRace::forSettings(lookupSettings, transport(), feed);
}

CityLookups::SecondSourceMaker LookupParts::secondSources() const
{
    auto feed = std::make_shared<std::shared_ptr<StationsClient>>();
    return [network = transport(), feed](
               const LookupSettings &asked) { return SourceRace::forSettings(asked, network, *feed); };
}

std::unique_ptr<OpenMeteoClient> LookupParts::openMeteo(const LookupSettings &lookupSettings) const
{
    return std::make_unique<OpenMeteoClient>(lookupSettings, transport());
}
