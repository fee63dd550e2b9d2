#include "WebEngineSetup.h"

#include <QLoggingCategory>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void prepareWebEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // The engine reports its start-up parameters as information; the program logs nothing.
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.info=false"_qs);
}
