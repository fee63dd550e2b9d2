// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QUrl>

#include <functional>

// Opens an address in the user's default web browser, never in the program's own hidden
// browser. The result is not examined: when no browser can be started, nothing is reported.
void ShellOpen(const QUrl &address);

// Replaces how addresses are opened (tests capture them instead of starting a browser);
// an empty function restores the desktop's default browser.
void setShellOpenHandler(std::function<void(const QUrl &)> handler);
