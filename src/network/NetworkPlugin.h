// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "HttpTransport.h"

#include <QObject>

// The network plugin's entry point: the one object the program gets from the plugin file.
class NetworkPlugin : public QObject, public HttpTransportFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HttpTransportFactory_iid)
    Q_INTERFACES(HttpTransportFactory)

public:
    std::unique_ptr<HttpTransport> create() override;
};
