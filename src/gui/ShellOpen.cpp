// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ShellOpen.h"

#include <QDesktopServices>

static std::function<bool(const QUrl &)> &handler()
{
    static std::function<bool(const QUrl &)> h;
    return h;
}

bool ShellOpen(const QUrl &address)
{
    return handler() ? handler()(address) : QDesktopServices::openUrl(address);
}

void setShellOpenHandler(std::function<bool(const QUrl &)> h)
{
    handler() = std::move(h);
}
