// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "EngineLoader.h"

#include "BrowserEngine.h"
#include "EngineStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace EngineLoader {

namespace {

QStringList programDirectories()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    // The order is the search order. cleanPath() folds any ".." so that the error message shows a
    // plain path.
    return {programDir, QDir::cleanPath(programDir + u'/' + QStringLiteral(LUMORA_ENGINE_DIR_FROM_PROGRAM))};
}

BrowserEngineFactory *loadFrom(const QStringList &directories, QString *error)
{
    const QString fileName = QStringLiteral(LUMORA_ENGINE_FILE);
    QString path;
    // The first folder holding the file decides: if that file fails to load, the later folders are
    // not tried.
    for (const QString &directory : directories) {
        const QString candidate = QDir(directory).filePath(fileName);
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    QString failure;
    BrowserEngineFactory *loaded = nullptr;
    if (path.isEmpty()) {
        failure = u"找不到浏览器引擎文件 %1（查找位置：%2）。"_s.arg(
            fileName, QDir::toNativeSeparators(directories.join(u"；"_s)));
    } else {
        EngineStartup::beforePluginLoads();
        // A plugin already loaded is not loaded again: its one instance is handed out.
        QPluginLoader loader(path);
        // Null both when the library does not load and when its root object is not a
        // BrowserEngineFactory. The plugin stays loaded after the local loader is destroyed, so
        // the returned factory remains usable.
        loaded = qobject_cast<BrowserEngineFactory *>(loader.instance());
        if (!loaded)
            failure =
                u"无法加载浏览器引擎 %1：%2"_s.arg(QDir::toNativeSeparators(path), loader.errorString());
    }
    // Written on success too, where it clears any older message of the caller's.
    if (error)
        *error = failure;
    return loaded;
}

} // namespace

BrowserEngineFactory *factory(QString *error)
{
    return loadFrom(programDirectories(), error);
}

EngineSource lookingFirstIn(const QString &directory)
{
    // The folder is captured by value because the source may be called long after this function
    // has returned.
    return [directory](QString *error) {
        // The program's own folders are known once the application object is there.
        return loadFrom(QStringList{directory} + programDirectories(), error);
    };
}

} // namespace EngineLoader
