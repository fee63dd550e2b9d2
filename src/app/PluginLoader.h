// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "HttpTransport.h"

#include <QString>
#include <QStringList>

#include <functional>

class BrowserEngineFactory;
class QObject;

// Where the program's plugins come from: a plugin file's name to its loaded entry object, or
// nullptr with a message for the user naming the file that is missing or could not be loaded.
// Both plugins, the browser engine and HTTP, lie in one folder.
using PluginSource = std::function<QObject *(const QString &fileName, QString *error)>;

// Finds and loads the program's plugins. The process loads each once: later calls find the same
// file and get the entry object already loaded.
namespace PluginLoader {

// The program's plugins: looked for beside the program (the build tree, Windows), then in the
// program's private library folder of the install tree.
QObject *program(const QString &fileName, QString *error = nullptr);

// Those two folders for the program in `programDir`; the first of them that holds `fileName`
// (empty when none does).
QStringList directoriesFor(const QString &programDir);
QString find(const QString &fileName, const QStringList &directories);
// What the file is, in the user's words (the engine, the network module, the desktop part).
QString kindOf(const QString &fileName);

// The plugins looked for in `directory` first, then where the program's are (tests and
// benchmarks run from folders of their own).
PluginSource lookingFirstIn(const QString &directory);

// The browser engine from `source`. The process is made ready for Qt WebEngine first (this one
// is built with Qt GUI, in EngineParts.cpp).
BrowserEngineFactory *engine(const PluginSource &source, QString *error = nullptr);

// Transports made by the HTTP plugin from `source`, loaded at the first one.
TransportSource network(PluginSource source);

} // namespace PluginLoader
