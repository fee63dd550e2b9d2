// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ShellOpen.h"

#include <QDesktopServices>

static std::function<void(const QUrl &)> &handler()
{
    static std::function<void(const QUrl &)> h;
    return h;
}

void ShellOpen(const QUrl &address)
{
    if (handler())
        handler()(address);
    else
        QDesktopServices::openUrl(address);
}

void setShellOpenHandler(std::function<void(const QUrl &)> h)
{
    handler() = std::move(h);
}
