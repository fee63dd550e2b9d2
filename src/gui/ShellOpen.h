// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QUrl>

#include <functional>

// Opens an address in the user's default web browser, never in the program's own hidden
// browser. False when no browser took it.
bool ShellOpen(const QUrl &address);

// Replaces how addresses are opened (tests capture them instead of starting a browser, and say
// whether a browser took them); an empty function restores the desktop's default browser.
void setShellOpenHandler(std::function<bool(const QUrl &)> handler);
