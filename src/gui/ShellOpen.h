// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QUrl>

#include <functional>

// Called when no browser took an address: at once, or once the desktop's opener has ended
// without opening it (an opener that exists but fails is no better than none).
using OpenRefused = std::function<void()>;

// Opens an address in the user's default web browser, never in the program's own hidden
// browser; `refused` hears when none took it.
void ShellOpen(const QUrl &address, const OpenRefused &refused);

// A way of opening addresses in the user's browser, as ShellOpen does.
using ShellOpener = std::function<void(const QUrl &, const OpenRefused &refused)>;
