// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CityName.h"

namespace CityName {

QString fromBoxText(QStringView text)
{
    return text.toString().simplified();
}

} // namespace CityName
