// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

class BrowserEngineFactory;

// Finds and loads the browser engine plugin, once. It is looked for beside the program (the
// build tree, Windows), then in the program's private library folder of the install tree.
namespace EngineLoader {

// The engine's factory, or nullptr with a message for the user naming the file that is missing
// or could not be loaded.
BrowserEngineFactory *factory(QString *error = nullptr);

// A folder to look in first (tests and benchmarks run from folders of their own).
void addSearchDirectory(const QString &directory);

} // namespace EngineLoader
