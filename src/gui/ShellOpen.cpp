// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ShellOpen.h"

#include <QDesktopServices>

bool ShellOpen(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}
