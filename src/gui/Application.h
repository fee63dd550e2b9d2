// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>
#include <QString>

// The application object: carries the application title (the caption of the program's message
// boxes, distinct from the window caption) and is the one top-level handler for errors that
// escape an event handler: it shows the error's message in a modal box and carries on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    static Application *instance() { return qobject_cast<Application *>(QCoreApplication::instance()); }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // Shows a modal error box captioned with the title; the event loop keeps running meanwhile.
    void showError(const QString &message);

    bool notify(QObject *receiver, QEvent *event) override;

    // Ends the event loop normally on SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C), so the
    // window closes and the browser's temporary files are removed as on any other exit.
    void quitOnTerminationSignals();

private:
    QString m_title;
};

// The title of the running application, or an empty text when there is none.
QString applicationTitle();

// Shows the message in the application's error box, as for an error that escaped a handler.
void showApplicationError(const QString &message);
