// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>

namespace CityName {

// The city name a lookup searches for and names its line with: the box's text without white
// space (spaces, tabs, line breaks) at either end, and every run of it inside made one space,
// so that one reading is always one line. Empty when the text is only white space.
QString fromBoxText(QStringView text);

} // namespace CityName
