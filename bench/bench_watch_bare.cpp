// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The reference for a watch between its rounds: a bare Qt Core program with one timer armed,
// the least a program that wakes up now and then can be. Prints "ready" once its event loop
// runs, then waits until it is ended.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTimer timer;
    timer.start(std::chrono::hours(1));
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
