// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// A process and everything it started (for this program: the Qt WebEngine helper processes),
// read from /proc: what each one is, what memory it holds, what it maps and its priority. The
// tests and the benchmarks both read it here.
namespace ProcessTree {

struct Process
{
    qint64 pid = 0;
    QString kind; // "program (browser)", "zygote", "zygote (unsandboxed)", "renderer", ...
    qint64 rssKiB = 0;
    qint64 hwmKiB = 0; // peak RSS
    qint64 pssKiB = 0; // proportional share: shared pages split between their users
    // The anonymous part of PSS (heaps, stacks): the processes' own memory. The rest is their
    // share of library pages, which changes with whatever else on the machine maps them.
    qint64 anonKiB = 0;
    // CPU time, user and system, of the process and of its children it has waited for (a
    // renderer that ended and was reaped by its zygote), in ms; the clock ticks by 10 ms.
    double cpuMs = 0;
};

struct Sum
{
    qint64 rssKiB = 0;
    qint64 hwmKiB = 0;
    qint64 pssKiB = 0;
    qint64 anonKiB = 0;
    double cpuMs = 0;
    int processes = 0;
};

// The process and all its descendants; empty when it is gone.
QList<qint64> members(qint64 root);
// Those of them that are Qt WebEngine's helper processes (zygotes, renderers, utilities).
QList<qint64> engineProcesses(qint64 root);
// The program `root` and everything it started that is still alive.
QList<Process> of(qint64 root);
Sum sum(const QList<Process> &processes);

// The GL drivers (Mesa's or a vendor's: libGLX_*, libEGL_*, *_dri.so, libLLVM, ...) mapped in
// one process, and in a process and everything it started, by file name.
QStringList glDrivers(qint64 pid);
QStringList glDriversOfTree(qint64 root);

// The CPU time of the process and of its children it has waited for, in ms (see Process::cpuMs);
// none when it is gone.
std::optional<double> cpuMsOf(qint64 pid);
// The program `root` and everything it started that is still alive, with only what each is and
// its CPU time: reads no memory figures, so it costs the process that asks next to nothing.
QList<Process> cpuOf(qint64 root);

// The process's nice value (its CPU priority); none when it is gone.
std::optional<int> niceOf(qint64 pid);

} // namespace ProcessTree
