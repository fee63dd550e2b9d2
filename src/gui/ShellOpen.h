// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QUrl>

#include <functional>

// Opens an address in the user's default web browser, never in the program's own hidden
// browser. False when no browser took it.
bool ShellOpen(const QUrl &address);

// A way of opening addresses in the user's browser, as ShellOpen does: true when a browser took it.
using ShellOpener = std::function<bool(const QUrl &)>;
