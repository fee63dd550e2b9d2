// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CityName.h"

namespace CityName {

QString fromBoxText(QStringView text)
{
    return text.toString().simplified();
}

Verdict judge(QStringView city)
{
    if (city.isEmpty())
        return Verdict::Empty;
    return city.size() > MaxLength ? Verdict::TooLong : Verdict::Fits;
}

} // namespace CityName
