// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <chrono>

class QProcess;

// A program a test started, run to its end: how it ended and what it printed.
struct ProgramRun
{
    int exitCode = -1; // -1: it did not start, crashed or was killed
    QString out;
    QString err;

    // Waits for `process`, just started, to end while this thread's event loop goes on (the test's
    // servers answer from it), and kills it after `limit`.
    static ProgramRun toEnd(QProcess &process, std::chrono::milliseconds limit = std::chrono::seconds(60));

    // This process's environment as a program started from cron, over ssh or by a panel has it: no
    // display and no runtime folder, `folder` as its temporary folder and home. The X11 platform
    // is asked for, which cannot start without a display and so would end any run that loaded it.
    static QProcessEnvironment withoutDisplay(const QString &folder);
};
