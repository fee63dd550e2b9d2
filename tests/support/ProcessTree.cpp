// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray readProc(qint64 pid, const char *file)
{
    QFile f(u"/proc/%1/%2"_s.arg(pid).arg(QLatin1StringView(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields of /proc/PID/stat after the command, from the state on; empty when the process is
// gone. "pid (comm) state ppid ...": the command may itself hold spaces and parentheses.
QList<QByteArray> statAfterCommand(qint64 pid)
{
    const QByteArray stat = readProc(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 2).split(' ');
}

// -1 when the process is gone.
qint64 parentOf(qint64 pid)
{
    return statAfterCommand(pid).value(1, "-1").toLongLong();
}

// The value in KiB of "Key:   123 kB" lines.
qint64 field(const QByteArray &text, const QByteArray &key)
{
    const qsizetype at = text.indexOf("\n" + key + ":");
    if (at < 0)
        return 0;
    const qsizetype start = at + key.size() + 2;
    return text.mid(start, text.indexOf('\n', start) - start).simplified().split(' ').value(0).toLongLong();
}

QString typeOf(const QByteArray &cmdline)
{
    QString type = u"other"_s, detail;
    for (const QByteArray &arg : cmdline.split('\0')) {
        if (arg.startsWith("--type="))
            type = QString::fromLatin1(arg.mid(7));
        else if (arg.startsWith("--utility-sub-type=")) // network.mojom.NetworkService
            detail = QString::fromLatin1(arg.mid(19)).section(u'.', 0, 0);
        else if (arg == "--no-zygote-sandbox")
            detail = u"unsandboxed"_s;
    }
    return detail.isEmpty() ? type : u"%1 (%2)"_s.arg(type, detail);
}

// The program itself runs the engine's browser side, with its GPU and network threads; the
// helpers say what they are with --type. A zygote's children keep the zygote's command line:
// those of the generic zygote are renderers.
QString kindOf(qint64 pid, qint64 root, qint64 parent)
{
    if (pid == root)
        return u"program (browser)"_s;
    // Judged by the parent first: a child's own command line may already be gone as it ends.
    if (parent != root) {
        const QString parentType = typeOf(readProc(parent, "cmdline"));
        if (parentType == u"zygote")
            return u"renderer"_s;
        if (parentType.startsWith(u"zygote"))
            return u"zygote child"_s;
    }
    return typeOf(readProc(pid, "cmdline"));
}

// The parent of every process now running.
QHash<qint64, qint64> parents()
{
    QHash<qint64, qint64> out;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const qint64 parent = parentOf(pid);
        if (parent >= 0)
            out.insert(pid, parent);
    }
    return out;
}

QList<qint64> membersOf(qint64 root, const QHash<qint64, qint64> &parentOf)
{
    if (!parentOf.contains(root))
        return {};
    QMultiHash<qint64, qint64> children;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
        children.insert(it.value(), it.key());
    QList<qint64> out{root};
    for (qsizetype i = 0; i < out.size(); ++i)
        out.append(children.values(out.at(i)));
    return out;
}

} // namespace

QList<qint64> ProcessTree::members(qint64 root)
{
    return membersOf(root, parents());
}

QList<qint64> ProcessTree::engineProcesses(qint64 root)
{
    QList<qint64> found;
    for (const qint64 pid : members(root))
        if (readProc(pid, "cmdline").contains("QtWebEngineProcess"))
            found << pid;
    return found;
}

QList<ProcessTree::Process> ProcessTree::of(qint64 root)
{
    const QHash<qint64, qint64> parentOf = parents();
    QList<Process> out;
    for (const qint64 pid : membersOf(root, parentOf)) {
        // A leading newline lets every key, the first one included, be found the same way.
        const QByteArray status = "\n" + readProc(pid, "status");
        const qint64 rss = field(status, "VmRSS");
        if (rss == 0)
            continue; // gone meanwhile, or a zombie
        const QByteArray rollup = "\n" + readProc(pid, "smaps_rollup");
        out.append({pid, kindOf(pid, root, parentOf.value(pid, -1)), rss, field(status, "VmHWM"),
            field(rollup, "Pss"), field(rollup, "Pss_Anon"), cpuMsOf(pid).value_or(0)});
    }
    return out;
}

ProcessTree::Sum ProcessTree::sum(const QList<Process> &processes)
{
    Sum s;
    for (const Process &p : processes) {
        s.rssKiB += p.rssKiB;
        s.hwmKiB += p.hwmKiB;
        s.pssKiB += p.pssKiB;
        s.anonKiB += p.anonKiB;
        s.cpuMs += p.cpuMs;
        ++s.processes;
    }
    return s;
}

QStringList ProcessTree::glDrivers(qint64 pid)
{
    // The dispatch libraries every Qt GUI program links (libGLX.so, libEGL.so) load no driver
    // until a context is made; the drivers are these.
    static const QRegularExpression driver(u"/(libGLX_[^/]*|libEGL_[^/]*|[^/]*_dri\\.so|libLLVM[^/]*|"
                                           u"libgallium[^/]*|libvulkan_[^/]*|libnvidia-gl[^/]*)$"_s);
    QStringList found;
    for (const QByteArray &line : readProc(pid, "maps").split('\n')) {
        const QRegularExpressionMatch match = driver.match(QString::fromUtf8(line.trimmed()));
        if (match.hasMatch() && !found.contains(match.captured(1)))
            found << match.captured(1);
    }
    return found;
}

QStringList ProcessTree::glDriversOfTree(qint64 root)
{
    QStringList found;
    for (const qint64 pid : members(root))
        for (const QString &name : glDrivers(pid))
            if (!found.contains(name))
                found << name;
    return found;
}

std::optional<double> ProcessTree::cpuMsOf(qint64 pid)
{
    // utime, stime, cutime and cstime are the stat file's 14th to 17th fields, the 12th to 15th
    // from the state on, in clock ticks.
    const QList<QByteArray> fields = statAfterCommand(pid);
    if (fields.size() < 15)
        return std::nullopt;
    qint64 ticks = 0;
    for (int i = 11; i <= 14; ++i)
        ticks += fields.at(i).toLongLong();
    return 1000.0 * double(ticks) / double(sysconf(_SC_CLK_TCK));
}

QList<ProcessTree::Process> ProcessTree::cpuOf(qint64 root)
{
    const QHash<qint64, qint64> parentOf = parents();
    QList<Process> out;
    for (const qint64 pid : membersOf(root, parentOf)) {
        Process p;
        p.pid = pid;
        p.kind = kindOf(pid, root, parentOf.value(pid, -1));
        p.cpuMs = cpuMsOf(pid).value_or(0);
        out.append(p);
    }
    return out;
}

std::optional<int> ProcessTree::niceOf(qint64 pid)
{
    // The nice value is the stat file's 19th field, the 17th from the state on.
    bool ok = false;
    const int nice = statAfterCommand(pid).value(16).toInt(&ok);
    return ok ? std::optional<int>(nice) : std::nullopt;
}
