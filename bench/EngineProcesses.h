#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The processes of a program that runs the browser engine, read from /proc: what each is and
// what memory it holds.
namespace EngineProcesses {

struct Process
{
    qint64 pid = 0;
    QString kind; // "program (browser)", "zygote", "zygote (unsandboxed)", "renderer", ...
    qint64 rssKiB = 0;
    qint64 hwmKiB = 0; // peak RSS
    qint64 pssKiB = 0;
    // The anonymous part of PSS (heaps, stacks): the processes' own memory. The rest is their
    // share of library pages, which changes with whatever else on the machine maps them.
    qint64 anonKiB = 0;
};

struct Sum
{
    qint64 rssKiB = 0;
    qint64 hwmKiB = 0;
    qint64 pssKiB = 0;
    qint64 anonKiB = 0;
    int processes = 0;
};

// The program `root` and everything it started that is still alive.
QList<Process> of(qint64 root);
Sum sum(const QList<Process> &processes);

// The GL drivers (Mesa's or a vendor's: libGLX_*, libEGL_*, *_dri.so, libLLVM, ...) mapped in
// the program `root` or anything it started, by file name.
QStringList glDrivers(qint64 root);

} // namespace EngineProcesses
