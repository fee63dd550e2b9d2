// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Application.h"

#include "EngineStartup.h"

#include <QMessageBox>
#include <QSocketNotifier>

#include <exception>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

static int signalPipe[2] = {-1, -1};

static void onTerminationSignal(int signal)
{
    // Only async-signal-safe work here: the event loop picks the byte up.
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}
#endif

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
    return false;
}

void Application::quitOnTerminationSignals()
{
    handleTerminationSignals(this, [](int) {
        closeAllWindows();
        quit();
    });
}

void handleTerminationSignals(QObject *context, std::function<void(int signal)> handler)
{
#ifdef Q_OS_UNIX
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) == 1)
            handler(int(byte));
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
#else
    Q_UNUSED(context);
    Q_UNUSED(handler);
#endif
}

QString applicationTitle()
{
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
