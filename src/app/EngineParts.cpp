// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The engine's side of the plugins' loading and of a lookup's parts. It is built apart from the
// rest of PluginLoader and LookupParts, with Qt GUI (EngineStartup), so that a program that never
// loads the engine links nothing of Qt GUI.

#include "LookupParts.h"

#include "BrowserEngine.h"
#include "DocumentVerdict.h"
#include "EngineStartup.h"
#include "PluginLoader.h"
#include "Sentences.h"

namespace PluginLoader {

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

} // namespace PluginLoader

BrowserEngineFactory *LookupParts::engineFactory(QString *error) const
{
    return PluginLoader::engine(plugins, error);
}

std::unique_ptr<BrowserEngine> LookupParts::engine(
    QObject *owner, BrowserEngine::Events events, bool silent, QString *error) const
{
    BrowserEngineFactory *factory = engineFactory(error);
    if (!factory)
        return nullptr;
    // The text rules are the program's: the engine is handed them.
    if (!events.judge)
        events.judge = judgeDocument;
    std::unique_ptr<BrowserEngine> made = factory->create(owner, std::move(events));
    made->setSilent(silent);
    return made;
}
