// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupParts.h"

#include "DocumentVerdict.h"
#include "OpenMeteoSource.h"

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

CityLookups::SecondSourceMaker LookupParts::secondSources() const
{
    return [network = transport()](
               const LookupSettings &asked) { return OpenMeteoSource::make(asked, network); };
}

std::unique_ptr<OpenMeteoClient> LookupParts::openMeteo(const LookupSettings &lookupSettings) const
{
    return std::make_unique<OpenMeteoClient>(lookupSettings, transport());
}
