/*
 * Catches exceptions that escape an event handler and shows them in a modal error box, so that the
 * event loop carries on.
 */
#include "Application.h"

#include <QMessageBox>

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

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
    // Reached only after a caught exception: the event then counts as not handled.
    return false;
}

QString applicationTitle()
{
    const Application *app = Application::instance();
    return app ? app->title() : QString();
}
