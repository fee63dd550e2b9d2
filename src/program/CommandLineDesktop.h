// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "DesktopParts.h"

// What the command line gets from the desktop part: a GUI application object without a display
// for the search page's engines, the engine plugin's silent pages, and the desktop's
// notifications for a watch.
DesktopParts commandLineDesktopParts();
