// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringView>

// Wildcard test: does Text match Pattern, where "*" stands for any run of code units (also none)
// and "?" for exactly one? Every other code unit must be equal; there is no case folding, no
// locale and no escape character. Text and pattern are compared whole, whatever their length.
bool MatchWildcard(QStringView Text, QStringView Pattern);
