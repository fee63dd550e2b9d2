// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "WebEnginePlugin.h"

#include "WebEngineBrowser.h"

// Hands each caller a new hidden browser of its own, moving the event callbacks into it.
std::unique_ptr<BrowserEngine> WebEnginePlugin::create(QObject *owner, BrowserEngine::Events events)
{
    return std::make_unique<WebEngineBrowser>(owner, std::move(events));
}
