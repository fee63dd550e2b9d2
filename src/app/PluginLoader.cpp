// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "PluginLoader.h"

#include "BrowserEngine.h"
#include "EngineStartup.h"
#include "Sentences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace PluginLoader {

namespace {

QStringList programDirectories()
{
    const QString programDir = QCoreApplication::applicationDirPath();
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

// What the plugin is, in the user's words.
QString kindOf(const QString &fileName)
{
    return fileName == QStringLiteral(LUMORA_ENGINE_FILE) ? Sentences::engineModule()
                                                          : Sentences::networkModule();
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

BrowserEngineFactory *engine(const PluginSource &source, QString *error)
{
    const QString fileName = QStringLiteral(LUMORA_ENGINE_FILE);
    EngineStartup::beforePluginLoads();
    QString failure;
    auto *factory = qobject_cast<BrowserEngineFactory *>(source(fileName, &failure));
    if (!factory && failure.isEmpty())
        failure = Sentences::pluginNotOurs(fileName, kindOf(fileName));
    if (error)
        *error = failure;
    return factory;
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
