// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Application.h"

#include "EngineStartup.h"
#include "TerminationSignals.h"

#include <QMessageBox>

#include <exception>

// Wraps QApplication so that the start-up hooks run on both sides of its construction: the first
// is evaluated as a base class argument, before any QApplication exists. Events then pass through
// notify(), which turns escaping exceptions into error boxes.
Application::Application(int &argc, char **argv)
    : QApplication(EngineStartup::beforeWindowApplication(argc), argv)
{
    EngineStartup::afterWindowApplication();
}

void Application::showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, m_title, message, QMessageBox::Ok, activeWindow());
    box.exec();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showError(tr("Unknown error"));
    }
    // The event counts as not handled once its handler has thrown.
    return false;
}

void Application::quitOnTerminationSignals()
{
    handleTerminationSignals(this, [](int) {
        // Windows are closed first, so they get their close events before the loop is told to end.
        closeAllWindows();
        quit();
    });
}

QString applicationTitle()
{
    // Null also when the running application is of another class, as instance() casts.
    const Application *app = Application::instance();
    return app ? app->title() : QString();
}

void showApplicationError(const QString &message)
{
    if (Application *app = Application::instance()) {
        app->showError(message);
    } else {
        QMessageBox box(
            QMessageBox::Critical, QString(), message, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
}
