// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>

// The program's icon: the shipped PNG where one is made for the very size asked (16 to 128
// pixels: at a device pixel ratio of 1, every size the window offers), and drawn from the SVG
// source at any other size, such as 36 or 256 pixels on a screen with 1.5 or 2 pixels a point.
QIcon programIcon();
