// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "BenchCommandLine.h"

#include <QList>
#include <QString>

// The watch and the tray between their rounds: the memory (PSS) of the program's whole process
// tree once its first round has ended, beside a bare Qt Core program with one timer and a bare
// QSystemTrayIcon program; that no engine process is alive then; and the CPU time a watch spends
// in 60 idle seconds. The pairs run interleaved, `runs` times after one warm-up round, and more,
// up to `maxRuns`, while a goal is undecided. The tray needs a display and a session bus, on
// which this program plays the tray host (bench/run gives both).
namespace BenchWatch {

// `lumora` is the program, `searchHost` the local server's host:port; `bareWatch` and `bareTray`
// the references. Empty with a message on stderr when a run fails.
QList<BenchCommandLine::Row> measure(const QString &lumora, const QString &searchHost,
    const QString &bareWatch, const QString &bareTray, int runs, int maxRuns);

} // namespace BenchWatch
