// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Startup.h"

#include "Accessibility.h"
#include "Application.h"
#include "LightStyle.h"
#include "LumoraConfig.h"

#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installQtChinese(QCoreApplication &app, const QString &folder)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(u"qtbase_zh_CN"_s, folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void setUpApplication(Application &app)
{
    // Every text of the window is Chinese; so are the ones Qt writes itself.
    installQtChinese(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    installAccessibility();
    applyStyle(app, u"Light"_s);
    app.setTitle(u"Ventaro"_s);
    // Desktops match the window to its menu entry by this name (on Wayland only by this).
    QGuiApplication::setDesktopFileName(QString::fromUtf16(LumoraConfig::DesktopEntry));
}
