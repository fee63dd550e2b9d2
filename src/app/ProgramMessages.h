// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// What the program writes to stderr of Qt's and the engine's log: only its own categories
// ("lumora.*", when the user turns them on) and a fatal error. Qt's English notes (a missing
// runtime folder, no web browser found, how Qt WebEngine was started) mean nothing to someone
// who started the window or a lookup from a terminal.
namespace ProgramMessages {

// Installs the filter; each line goes out as "lumora: …".
void keepOnlyOwn();

} // namespace ProgramMessages
