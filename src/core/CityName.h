// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>

namespace CityName {

// No real place name comes near this length (the longest Chinese ones have about 15
// characters); a name beyond it would only make an address the search site refuses. Counted in
// characters as a person counts them (length()).
constexpr qsizetype MaxLength = 64;

// How many characters a person sees in the name: an emoji, a letter with its accents, or a
// character outside the Basic Multilingual Plane is one, however many UTF-16 units it takes.
qsizetype length(QStringView city);

// The city name a lookup searches for and names its line with: the box's text without white
// space (spaces, tabs, line breaks) at either end, and every run of it inside made one space,
// so that one reading is always one line. Empty when the text is only white space.
QString fromBoxText(QStringView text);

// Whether a cleaned name can be looked up.
enum class Verdict {
    Fits,
    Empty,
    TooLong, // longer than MaxLength characters
};
Verdict judge(QStringView city);

} // namespace CityName
