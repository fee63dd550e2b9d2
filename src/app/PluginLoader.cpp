// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "PluginLoader.h"

#include "Sentences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace PluginLoader {

QStringList directoriesFor(const QString &programDir)
{
    return {programDir, QDir::cleanPath(programDir + u'/' + QStringLiteral(LUMORA_PLUGIN_DIR_FROM_PROGRAM))};
}

QString find(const QString &fileName, const QStringList &directories)
{
    for (const QString &directory : directories) {
        const QString candidate = QDir(directory).filePath(fileName);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

QString kindOf(const QString &fileName)
{
    if (fileName == QStringLiteral(LUMORA_ENGINE_FILE))
        return Sentences::engineModule();
    return fileName == QStringLiteral(LUMORA_NETWORK_FILE) ? Sentences::networkModule()
                                                           : Sentences::desktopModule();
}

namespace {

QStringList programDirectories()
{
    return directoriesFor(QCoreApplication::applicationDirPath());
}

QObject *loadFrom(const QString &fileName, const QStringList &directories, QString *error)
{
    const QString path = find(fileName, directories);
    QString failure;
    QObject *loaded = nullptr;
    if (path.isEmpty()) {
        QStringList lookedIn;
        for (const QString &directory : directories)
            lookedIn.append(QDir::toNativeSeparators(directory));
        failure = Sentences::pluginNotFound(kindOf(fileName), fileName, lookedIn);
    } else {
        // A plugin already loaded is not loaded again: its one instance is handed out.
        QPluginLoader loader(path);
        // Kept mapped to the process's end: Qt Core unloads, as it ends, the libraries no loader
        // holds, and a plugin's objects (an engine's profile, a transport's threads) may outlive
        // the loader's own end; unloading the libraries they use would only cost the exit time.
        loader.setLoadHints(QLibrary::PreventUnloadHint);
        loaded = loader.instance();
        if (!loaded)
            failure = Sentences::pluginUnloadable(
                kindOf(fileName), QDir::toNativeSeparators(path), loader.errorString());
    }
    if (error)
        *error = failure;
    return loaded;
}

} // namespace

QObject *program(const QString &fileName, QString *error)
{
    return loadFrom(fileName, programDirectories(), error);
}

PluginSource lookingFirstIn(const QString &directory)
{
    return [directory](const QString &fileName, QString *error) {
        // The program's own folders are known once the application object is there.
        return loadFrom(fileName, QStringList{directory} + programDirectories(), error);
    };
}

TransportSource network(PluginSource source)
{
    return [source = std::move(source)](QString *error) -> std::unique_ptr<HttpTransport> {
        const QString fileName = QStringLiteral(LUMORA_NETWORK_FILE);
        QString failure;
        auto *factory = qobject_cast<HttpTransportFactory *>(source(fileName, &failure));
        if (!factory && failure.isEmpty())
            failure = Sentences::pluginNotOurs(fileName, kindOf(fileName));
        if (error)
            *error = failure;
        return factory ? factory->create() : nullptr;
    };
}

} // namespace PluginLoader
