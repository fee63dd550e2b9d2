#include "WebEngineSetup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void prepareWebEngine()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // The engine shares GL contexts with the widget side; this must be set before QApplication.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine reports its start-up parameters as information; the program logs nothing.
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.info=false"_qs);
}
