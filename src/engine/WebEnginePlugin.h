// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BrowserEngine.h"

#include <QObject>

// The engine plugin's entry point: the one object the program gets from the plugin file.
class WebEnginePlugin : public QObject, public BrowserEngineFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BrowserEngineFactory_iid)
    Q_INTERFACES(BrowserEngineFactory)

public:
    std::unique_ptr<BrowserEngine> create(QObject *owner, BrowserEngine::Events events) override;
};
