// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WebEnginePlugin.h"

#include "WebEngineBrowser.h"
#include "WebEngineSetup.h"

std::unique_ptr<BrowserEngine> WebEnginePlugin::create(QObject *owner, BrowserEngine::Events events)
{
    prepareWebEngine();
    return std::make_unique<WebEngineBrowser>(owner, std::move(events));
}
