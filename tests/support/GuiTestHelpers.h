#pragma once

#include "Application.h"
#include "LightStyle.h"
#include "WebEngineSetup.h"

#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>

// A test main for window tests: the engine is prepared and the application object set up the
// way the program does it.
#define LUMORA_GUI_TEST_MAIN(TestClass)                                                                      \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        prepareWebEngine();                                                                                  \
        Application app(argc, argv);                                                                         \
        applyStyle(app, u"Light"_qs);                                                                        \
        app.setTitle(u"Ventaro"_qs);                                                                         \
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
