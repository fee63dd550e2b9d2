// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "DisplayCheck.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace DisplayCheck {

bool windowCanOpen()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    // "xcb", "wayland;xcb", "offscreen:fontengine=freetype": platforms tried in turn, each with
    // its options. The first one that needs no display variable will do.
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    for (const QByteArray &entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return true;
    }
    return false;
}

} // namespace DisplayCheck
