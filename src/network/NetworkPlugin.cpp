// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "NetworkPlugin.h"

#include "NetworkTransport.h"

std::unique_ptr<HttpTransport> NetworkPlugin::create()
{
    return std::make_unique<NetworkTransport>();
}
