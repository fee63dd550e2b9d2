// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QtGlobal>

#include <time.h>

// The system-wide monotonic clock in nanoseconds. The same clock in every process, so a time
// taken in a child can be set against the moment its parent started it.
inline qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
