// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "EngineLoader.h"

#include "BrowserEngine.h"
#include "SharedGLContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace EngineLoader {

static QStringList &extraDirectories()
{
    static QStringList directories;
    return directories;
}

static QStringList searchDirectories()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList directories = extraDirectories();
    directories << programDir
                << QDir::cleanPath(programDir + u'/' + QStringLiteral(LUMORA_ENGINE_DIR_FROM_PROGRAM));
    return directories;
}

void addSearchDirectory(const QString &directory)
{
    extraDirectories().prepend(directory);
}

BrowserEngineFactory *factory(QString *error)
{
    static BrowserEngineFactory *loaded = nullptr;
    static QString failure;
    if (loaded || !failure.isEmpty()) {
        if (error)
            *error = failure;
        return loaded;
    }

    const QString fileName = QStringLiteral(LUMORA_ENGINE_FILE);
    QString path;
    const QStringList directories = searchDirectories();
    for (const QString &directory : directories) {
        const QString candidate = QDir(directory).filePath(fileName);
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        failure = u"找不到浏览器引擎文件 %1（查找位置：%2）。"_s.arg(
            fileName, QDir::toNativeSeparators(directories.join(u"；"_s)));
    } else {
        // Qt WebEngine looks for the share context as its library loads.
        provideSharedGLContext();
        QPluginLoader loader(path);
        loaded = qobject_cast<BrowserEngineFactory *>(loader.instance());
        if (!loaded)
            failure =
                u"无法加载浏览器引擎 %1：%2"_s.arg(QDir::toNativeSeparators(path), loader.errorString());
    }
    if (error)
        *error = failure;
    return loaded;
}

} // namespace EngineLoader
