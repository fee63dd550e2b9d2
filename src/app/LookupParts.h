// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BrowserEngine.h"
#include "CityLookups.h"
#include "HttpTransport.h"
#include "LookupSettings.h"
#include "OpenMeteoClient.h"
#include "PluginLoader.h"
#include "StationsClient.h"

#include <QString>

#include <memory>

class QObject;

// What a lookup is made of, made here for the window and the command line alike: the pages'
// browser engines from the engine plugin, the second source and Open-Meteo's client over the HTTP
// plugin's transport, each with the settings it is handed. The front end chooses where the
// plugins come from (the program's own, or the build tree's in tests and benchmarks) and the
// settings its lookups start with; nothing is read from a process-wide default.
struct LookupParts
{
    PluginSource plugins = PluginLoader::program;
    LookupSettings settings = LookupSettings::defaults();

    LookupParts() = default;
    // Plugins from `source`, with the program's settings.
    LookupParts(PluginSource source)
        : plugins(std::move(source))
    { }
    LookupParts(PluginSource source, LookupSettings lookupSettings)
        : plugins(std::move(source))
        , settings(std::move(lookupSettings))
    { }

    // The engine plugin, loaded at the first call; nullptr with the user's sentence in `error`
    // when it is missing or cannot be loaded. These two are built with Qt GUI (EngineParts.cpp,
    // in lumora_startup): a program without it links no engine.
    BrowserEngineFactory *engineFactory(QString *error = nullptr) const;
    // A page's engine, its objects children of `owner`, silent or not; nullptr as engineFactory().
    std::unique_ptr<BrowserEngine> engine(
        QObject *owner, BrowserEngine::Events events, bool silent, QString *error = nullptr) const;
    // The source a lookup's settings ask after the search page, or in its place (the stations and
    // Open-Meteo, raced, or either alone; SourceRace), each at its addresses within its limit. The
    // stations' sources share `feed`, made when there is none yet for the settings' feed: its
    // owner keeps one download for many cities.
    std::unique_ptr<SecondSource> secondSource(
        const LookupSettings &lookupSettings, std::shared_ptr<StationsClient> &feed) const;
    // A maker of them whose sources share one feed (a command-line run's cities).
    CityLookups::SecondSourceMaker secondSources() const;
    // Open-Meteo's client for the settings (the trend's hours).
    std::unique_ptr<OpenMeteoClient> openMeteo(const LookupSettings &lookupSettings) const;
    // HTTP from the plugin, loaded at the first request.
    TransportSource transport() const { return PluginLoader::network(plugins); }
};
