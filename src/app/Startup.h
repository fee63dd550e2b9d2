// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

class Application;
class QCoreApplication;

// Sets the application object up as the program starts it: the "Light" style, the application
// title, Qt's own texts in Simplified Chinese and what screen readers are told. The program, its
// tests and its benchmarks all start this way.
void setUpApplication(Application &app);

// Installs Qt's own Simplified Chinese texts (standard buttons, the edit boxes' context menus)
// from the folder, whatever the system's language. False, leaving Qt's English texts, when the
// translation is not there.
bool installQtChinese(QCoreApplication &app, const QString &folder);
