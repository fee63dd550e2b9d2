// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "LookupSettings.h"
#include "SecondSource.h"

#include <memory>

// The second source on Open-Meteo: the city's place, then the model's current figures there,
// with China's index computed from them.
namespace OpenMeteoSource {

std::unique_ptr<SecondSource> make(const LookupSettings &settings);

} // namespace OpenMeteoSource
