// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QString>

// The command line's figures: `lumora 北京` from process start to exit beside headless Chromium
// printing the same page's DOM, and ten cities in one call beside one city. Each pair runs
// interleaved, `runs` times after one round to warm the disk cache; medians.
namespace BenchCommandLine {

struct Row
{
    QString what, lumora, reference, ratio, goal;
};

// `lumora` is the program, `searchHost` the local server's host:port, `pageUrl` the same page as
// a plain address for Chromium. Empty with a message on stderr when a run fails.
QList<Row> measure(const QString &lumora, const QString &searchHost, const QString &pageUrl,
    const QString &chromium, int runs);

} // namespace BenchCommandLine
