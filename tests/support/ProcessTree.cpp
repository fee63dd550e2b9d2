// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        // "pid (comm) state ppid ...": the command may itself hold spaces and parentheses.
        const QByteArray stat = readAll(u"/proc/%1/stat"_s.arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            out.insert(pid, fields.at(1).toLongLong());
    }
    return out;
}

qint64 fieldKiB(const QByteArray &text, const QByteArray &key)
{
    const qsizetype at = text.indexOf("\n" + key + ":");
    if (at < 0)
        return 0;
    const qsizetype start = at + key.size() + 2;
    const qsizetype end = text.indexOf('\n', start);
    return text.mid(start, end - start).trimmed().split(' ').value(0).toLongLong();
}

} // namespace

QList<qint64> ProcessTree::members(qint64 root)
{
    const QHash<qint64, qint64> parentOf = parents();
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

QList<ProcessTree::ProcessMemory> ProcessTree::perProcess(qint64 root)
{
    QList<ProcessMemory> out;
    for (const qint64 pid : members(root)) {
        // A leading newline lets every key, the first one included, be found the same way.
        const QByteArray status = "\n" + readAll(u"/proc/%1/status"_s.arg(pid));
        const qint64 rss = fieldKiB(status, "VmRSS");
        if (rss == 0)
            continue; // gone meanwhile, or a zombie
        out.append({pid, rss, fieldKiB(status, "VmHWM"),
            fieldKiB("\n" + readAll(u"/proc/%1/smaps_rollup"_s.arg(pid)), "Pss")});
    }
    return out;
}

ProcessTree::Memory ProcessTree::memory(qint64 root)
{
    Memory m;
    for (const ProcessMemory &p : perProcess(root)) {
        m.rssKiB += p.rssKiB;
        m.hwmKiB += p.hwmKiB;
        m.pssKiB += p.pssKiB;
        ++m.processes;
    }
    return m;
}
