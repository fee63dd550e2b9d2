// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <functional>

class BrowserEngineFactory;

// Where a hidden browser gets its engine from: the plugin's factory, or nullptr with a message
// for the user naming the file that is missing or could not be loaded.
using EngineSource = std::function<BrowserEngineFactory *(QString *error)>;

// Finds and loads the browser engine plugin. The process loads it once: later calls find the
// same file and get the factory already loaded.
namespace EngineLoader {

// The program's engine: looked for beside the program (the build tree, Windows), then in the
// program's private library folder of the install tree.
BrowserEngineFactory *factory(QString *error = nullptr);

// The engine looked for in `directory` first, then where the program's is (tests and benchmarks
// run from folders of their own).
EngineSource lookingFirstIn(const QString &directory);

} // namespace EngineLoader
