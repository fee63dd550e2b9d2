// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QtGlobal>

// Memory of a process and everything it started (for this program: the Qt WebEngine helper
// processes), read from /proc.
namespace ProcessTree {

struct Memory
{
    qint64 rssKiB = 0; // resident now, summed over the processes
    qint64 hwmKiB = 0; // each process's peak resident size, summed
    qint64 pssKiB = 0; // proportional share (shared pages split between their users), summed
    int processes = 0;
};

struct ProcessMemory
{
    qint64 pid = 0;
    qint64 rssKiB = 0;
    qint64 hwmKiB = 0;
    qint64 pssKiB = 0;
};

// The process and all its descendants; empty when it is gone.
QList<qint64> members(qint64 root);
// Each of them that is still alive.
QList<ProcessMemory> perProcess(qint64 root);
// Their sum.
Memory memory(qint64 root);
} // namespace ProcessTree
