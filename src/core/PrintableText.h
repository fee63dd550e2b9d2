// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>

namespace PrintableText {

// The text with every control character (C0, DEL, C1) made a space: a page's text printed on a
// terminal can then neither move the cursor, clear the screen nor retitle the window.
QString forTerminal(QStringView text);

} // namespace PrintableText
