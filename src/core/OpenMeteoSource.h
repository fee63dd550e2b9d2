// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "LookupSettings.h"
#include "OpenMeteoClient.h"
#include "SecondSource.h"

#include <memory>

// The second source on Open-Meteo: the city's place, then the model's current figures there,
// with China's index computed from them.
namespace OpenMeteoSource {

// The source for the settings' addresses and time limit.
std::unique_ptr<SecondSource> make(const LookupSettings &settings, TransportSource transport);
// What a lookup makes of the client's answer.
LookupResult resultOf(const OpenMeteoClient::Answer &answer);

} // namespace OpenMeteoSource
