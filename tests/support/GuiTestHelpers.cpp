// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWidget>

// Gives window tests a watcher for modal boxes and functions that build lookup settings or read
// back what the windows have shown. The watcher polls from the moment it is made and keeps what it
// saw in its public list. testEngine() builds on testLookupSettings(); the other functions stand
// alone.
ModalBoxWatcher::ModalBoxWatcher()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalBoxWatcher::poll);
    m_timer.start(20);
}

void ModalBoxWatcher::poll()
{
    // A box in exec() runs its own event loop, in which this timer still fires. With no modal
    // widget the cast gives null and nothing is recorded.
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        boxes.append({box->windowTitle(), box->text()});
        box->done(QMessageBox::Ok);
    }
}

int visibleTopLevelWindows()
{
    int n = 0;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow())
            ++n;
    return n;
}

LookupSettings testLookupSettings()
{
    LookupSettings settings = LookupSettings::defaults();
    settings.sources = LookupSettings::Sources::SearchPage;
    settings.geocoding = QUrl(QStringLiteral("http://127.0.0.1:9/v1/search"));
    settings.airQuality = QUrl(QStringLiteral("http://127.0.0.1:9/v1/air-quality"));
    settings.stationsFeed =
        QUrl(QStringLiteral("https://127.0.0.1:9/HourChangesPublish/GetAllAQIPublishLive"));
    return settings;
}

LookupParts testEngine()
{
    return {PluginLoader::lookingFirstIn(QStringLiteral(LUMORA_ENGINE_BUILD_DIR)), testLookupSettings()};
}

QStringList statusMessages(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &change : spy)
        if (const QString text = change.at(0).toString(); !text.isEmpty())
            out << text;
    return out;
}
