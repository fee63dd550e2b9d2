// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QFont>
#include <QString>

class QApplication;

// The program's look: a light Fusion style and palette, whatever the desktop's own theme, with
// page tabs drawn as push buttons, and the design font "微软雅黑" mapped to a CJK font the
// system has. Returns false, after telling
// the user, when the named style is not known; the program then keeps the system look.
bool applyStyle(QApplication &app, const QString &name);

// The design font of the window, at the given character height in pixels.
QFont designFont(int pixelHeight);
