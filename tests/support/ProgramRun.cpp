// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ProgramRun.h"

#include <QProcess>
#include <qtestsupport_core.h>

using namespace Qt::StringLiterals;

// Waits for a started process while the caller's event loop keeps running, then collects its exit
// code and output. A process that fails to start leaves the defaults, -1 and empty texts. One that
// passes the limit is killed but still has its output read. The other function prepares an
// environment without a display.
ProgramRun ProgramRun::toEnd(QProcess &process, std::chrono::milliseconds limit)
{
    ProgramRun run;
    if (!process.waitForStarted())
        return run;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, int(limit.count()))) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment ProgramRun::withoutDisplay(const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"XDG_RUNTIME_DIR"_s})
        env.remove(name);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"TMPDIR"_s, folder);
    env.insert(u"HOME"_s, folder);
    return env;
}
