// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "ProcessTree.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>

// What a measured program tells bench_app: one line per fact on stdout, flushed at once, so that
// bench_app reads each as it comes.
inline void emitLine(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The CPU time of this program and every process under it so far, after `lookups` lookups: the
// sum, then each process with its kind.
inline void emitCpuTime(qint64 lookups)
{
    const QList<ProcessTree::Process> processes = ProcessTree::cpuOf(QCoreApplication::applicationPid());
    emitLine("cpu " + QByteArray::number(lookups) + ' ' +
        QByteArray::number(ProcessTree::sum(processes).cpuMs, 'f', 0));
    for (const ProcessTree::Process &p : processes)
        emitLine("cpu-process " + QByteArray::number(lookups) + ' ' + QByteArray::number(p.cpuMs, 'f', 0) +
            ' ' + p.kind.toUtf8());
}

// The memory of this program and every process under it, after `lookups` lookups:
// "memory <after> <RSS> <peak RSS> <PSS> <processes> <anonymous PSS>" (KiB).
inline void emitMemory(qint64 lookups, const ProcessTree::Sum &m)
{
    emitLine("memory " + QByteArray::number(lookups) + ' ' + QByteArray::number(m.rssKiB) + ' ' +
        QByteArray::number(m.hwmKiB) + ' ' + QByteArray::number(m.pssKiB) + ' ' +
        QByteArray::number(m.processes) + ' ' + QByteArray::number(m.anonKiB));
}
