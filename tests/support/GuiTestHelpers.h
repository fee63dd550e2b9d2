// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "Application.h"
#include "LookupParts.h"
#include "LookupSettings.h"
#include "Startup.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Runs the event loop until `done` holds or `timeout` ms have passed. Unlike QTest::qWaitFor,
// which sleeps between rounds of events, this waits in the event loop itself, as the program
// does: the engine's work is done as soon as it is due.
template <typename Predicate> bool waitUntil(Predicate done, int timeout)
{
    QDeadlineTimer deadline(timeout);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}

// QTRY_COMPARE / QTRY_VERIFY, waiting with waitUntil().
#define LUMORA_TRY_COMPARE(expr, expected, timeout)                                                          \
    do {                                                                                                     \
        waitUntil([&] { return (expr) == (expected); }, timeout);                                            \
        QCOMPARE(expr, expected);                                                                            \
    } while (false)
#define LUMORA_TRY_VERIFY(expr, timeout)                                                                     \
    do {                                                                                                     \
        waitUntil([&] { return bool(expr); }, timeout);                                                      \
        QVERIFY(expr);                                                                                       \
    } while (false)

// What a window in a test looks up with unless the test says otherwise: the search page alone,
// and Open-Meteo's addresses on this machine, where nothing answers. No test reaches the internet.
LookupSettings testLookupSettings();

// The parts of the windows tests make: the engine of the build tree (test programs are not beside
// it), with testLookupSettings().
LookupParts testEngine();

class QSignalSpy;

// A test main for window tests: the application object is set up the way the program does it.
#define LUMORA_GUI_TEST_MAIN(TestClass)                                                                      \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        Application app(argc, argv);                                                                         \
        setUpApplication(app);                                                                               \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

// Watches for modal message boxes while a test runs: records caption and text of each and
// closes it with its default button, so the event loop goes on.
class ModalBoxWatcher : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString caption;
        QString text;
    };

    ModalBoxWatcher();
    QList<Box> boxes;

private:
    void poll();
    QTimer m_timer;
};

// Number of visible top-level windows (the main window included).
int visibleTopLevelWindows();

// The messages a spy on QStatusBar::messageChanged has heard, the empty ones (cleared) left out.
QStringList statusMessages(const QSignalSpy &spy);
