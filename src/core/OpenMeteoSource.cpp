// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "OpenMeteoSource.h"

std::unique_ptr<SecondSource> OpenMeteoSource::make(const LookupSettings &)
{
    return nullptr;
}
