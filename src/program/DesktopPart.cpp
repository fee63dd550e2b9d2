// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "DesktopPart.h"

#include "CommandLine.h"
#include "PluginLoader.h"
#include "Sentences.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace DesktopPart {

int run(int argc, char **argv)
{
    // No application object yet: the program's folder is the one of the file it runs from.
    const QString fileName = QStringLiteral(LUMORA_DESKTOP_FILE);
    const QString programDir = QFileInfo(u"/proc/self/exe"_s).canonicalPath();
    const QStringList directories = PluginLoader::directoriesFor(programDir);
    const QString path = PluginLoader::find(fileName, directories);
    if (path.isEmpty()) {
        QStringList lookedIn;
        for (const QString &directory : directories)
            lookedIn.append(QDir::toNativeSeparators(directory));
        return CommandLine::refuse(
            Sentences::pluginNotFound(PluginLoader::kindOf(fileName), fileName, lookedIn));
    }
    // Kept loaded to the process's end: the window's objects and Qt's own live in it.
    QLibrary library(path);
    const auto entry = reinterpret_cast<Entry>(library.resolve(EntryPoint));
    if (!entry) {
        return CommandLine::refuse(Sentences::pluginUnloadable(
            PluginLoader::kindOf(fileName), QDir::toNativeSeparators(path), library.errorString()));
    }
    return entry(argc, argv);
}

} // namespace DesktopPart
