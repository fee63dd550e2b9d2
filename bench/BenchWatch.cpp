// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "BenchWatch.h"

#include "BenchFigures.h"
#include "ProcessTree.h"
#include "StandInTrayHost.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace BenchFigures;
using BenchCommandLine::Row;

namespace BenchWatch {

namespace {

// Runs the event loop (the page server answers from it) until `done` holds, looking every 20 ms;
// false when `timeoutMs` passed first.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Looked at only after done() has said no, so a condition that comes true by the last look
        // still counts, even past the time.
        if (clock.elapsed() > timeoutMs)
            return false;
        // A fresh loop for each pause: child output, D-Bus calls and page requests are handled
        // here, between two looks at the condition.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The condition never holds, so this waits the full time, and up to about one 20 ms step more,
// with the event loop running throughout.
void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

QProcessEnvironment environment(bool display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    if (!display) {
        // As from a panel's script or over ssh.
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
    }
    return env;
}

// Owns one running child and stops it when it goes out of scope. measure() relies on this: each
// program lives in a block of its own, so it has been stopped before the next one starts.
struct Program
{
    std::unique_ptr<QProcess> process;
    QByteArray out;

    qint64 pid() const { return process->processId(); }
    bool running() const { return process->state() == QProcess::Running; }
    // Moves what has arrived into `out` and keeps it there, so a line that comes in pieces is
    // still recognised. True once a whole line is in.
    bool printed()
    {
        out += process->readAllStandardOutput();
        return out.contains('\n');
    }
    // Holds only when the process tree is exactly the program itself; any helper or lookup process
    // still alive makes it false.
    bool alone() const { return ProcessTree::members(pid()) == QList<qint64>{pid()}; }
    ~Program()
    {
        // Also keeps kill() from being called with process ID 0, which a process that is not
        // running reports and which would signal this program's own process group.
        if (!process || process->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process->processId()), SIGTERM);
        // SIGTERM lets the program shut down by itself, with the event loop still answering it;
        // after 20 s it is killed.
        if (!waitFor([this] { return process->state() == QProcess::NotRunning; }, 20000))
            process->kill();
        process->waitForFinished(5000);
    }
};

// Null when the program cannot be started. Its standard error is discarded, so the messages in
// measure() can show only its standard output.
std::unique_ptr<Program> launch(const QString &program, const QStringList &args, bool display)
{
    auto started = std::make_unique<Program>();
    started->process = std::make_unique<QProcess>();
    started->process->setProcessEnvironment(environment(display));
    started->process->setStandardErrorFile(QProcess::nullDevice());
    started->process->start(program, args);
    if (!started->process->waitForStarted())
        return nullptr;
    return started;
}

// Sums the whole tree. PSS splits a shared page among the processes that map it, so adding them up
// does not count it twice.
double pssMiB(qint64 pid)
{
    return ProcessTree::sum(ProcessTree::of(pid)).pssKiB / 1024.0;
}

// Until the program's first round has given its reading, and then until the program is alone
// again (its round's process gone), for up to 10 s; false when the round never came.
bool firstRoundEnded(Program &program, const std::function<bool()> &roundSeen)
{
    // A program that exits ends the wait at once instead of using up the 90 s, and the second test
    // then reports it as failed, even if it had printed its line.
    if (!waitFor([&] { return !program.running() || roundSeen(); }, 90000) || !program.running())
        return false;
    // The result is ignored on purpose: a process still there after 10 s is not a failed run. For
    // the watch, measure() records it as an engine process between rounds.
    waitFor([&] { return program.alone(); }, 10000);
    return true;
}

Row judged(const QString &what, const QString &programCell, const QString &referenceCell,
    const QList<double> &program, const QList<double> &against, double limit)
{
    const Verdict::Ratio r = Verdict::ratio(program, against);
    const Verdict::Outcome outcome = Verdict::judge(r, limit);
    const QString goal = u"<= %1x"_s.arg(limit);
    return Row{what, programCell, referenceCell, Verdict::text(r), goal + u": "_s + Verdict::name(outcome),
        goal + u", "_s + Verdict::text(r), outcome};
}

// For goals without an interval, so never undecided; the ratio's cell stays empty.
Row heldOrNot(const QString &what, const QString &programCell, const QString &referenceCell,
    const QString &goal, bool met)
{
    const Verdict::Outcome outcome = met ? Verdict::Outcome::Met : Verdict::Outcome::NotMet;
    return Row{what, programCell, referenceCell, {}, goal + u": "_s + Verdict::name(outcome), goal, outcome};
}

} // namespace

// Each round measures the watch, the bare Qt Core program, the tray and the bare icon in turn, one
// alive at a time. Any failed run returns an empty list; a missing session bus does not, it only
// leaves out the tray's part.
QList<Row> measure(const QString &lumora, const QString &searchHost, const QString &bareWatch,
    const QString &bareTray, int runs, int maxRuns)
{
    constexpr double WatchGoal = 1.5, TrayGoal = 1.3, IdleCpuGoalMs = 20;
    constexpr int SettleMs = 500;
    const QStringList lookup{
        u"--every"_s, u"1440"_s, u"--source=search"_s, u"--search-host"_s, searchHost, u"北京"_s};
    // The tray's host on the run's session bus, so that the tray shows as a StatusNotifierItem.
    StandInTrayHost host;
    const bool trayHost = host.start(QDBusConnection::sessionBus());
    if (!trayHost)
        std::fprintf(stderr, "no session bus to play the tray host on: the tray rows are left out\n");

    QList<double> watch, bare, tray, bareIcon;
    bool engineBetweenRounds = false;
    // Without a tray host the tray's series stay empty, so its goal must not be asked about.
    const auto undecided = [&] {
        return Verdict::judge(Verdict::ratio(watch, bare), WatchGoal) == Verdict::Outcome::Undecided ||
            (trayHost &&
                Verdict::judge(Verdict::ratio(tray, bareIcon), TrayGoal) == Verdict::Outcome::Undecided);
    };
    // Round 0 warms up and its memory is not kept. With 9 runs and a cap of 27, rounds 10 to 27
    // take place only while a goal is undecided.
    for (int r = 0; r <= runs || (r <= maxRuns && undecided()); ++r) {
        {
            std::unique_ptr<Program> w = launch(lumora, QStringList{u"--watch"_s} + lookup, false);
            if (!w || !firstRoundEnded(*w, [&] { return w->printed(); }) || !w->out.startsWith("北京")) {
                std::fprintf(
                    stderr, "lumora --watch 北京: no first round (%s)\n", w ? w->out.constData() : "");
                return {};
            }
            settle(SettleMs);
            // Once set it stays set, and the warm-up round counts too: a single round with a
            // process left over fails the goal.
            engineBetweenRounds = engineBetweenRounds || !w->alone();
            if (r > 0)
                watch << pssMiB(w->pid());
        }
        {
            std::unique_ptr<Program> b = launch(bareWatch, {}, false);
            // The bare program has no lookup to wait for; its first line shows that it is up.
            if (!b || !waitFor([&] { return b->printed(); }, 20000)) {
                std::fprintf(stderr, "the bare Qt Core program did not start\n");
                return {};
            }
            settle(SettleMs);
            if (r > 0)
                bare << pssMiB(b->pid());
        }
        if (!trayHost)
            continue;
        {
            // Counted before the launch, so that the wait below can tell when an item has been
            // added.
            const qsizetype items = host.items().size();
            std::unique_ptr<Program> t = launch(lumora, QStringList{u"--tray"_s} + lookup, true);
            // The round has begun once the tray has started its lookup process.
            bool roundSeen = false;
            // The tray is alone both before its lookup process starts and after that has ended.
            // Remembering that it was once not alone tells the two apart: the round is over when
            // it is alone again and its icon has been registered.
            if (!t || !firstRoundEnded(*t, [&] {
                    roundSeen = roundSeen || !t->alone();
                    return roundSeen && host.items().size() > items && t->alone();
                })) {
                std::fprintf(stderr, "lumora --tray 北京: no first round, or no tray item\n");
                return {};
            }
            settle(SettleMs);
            if (r > 0)
                tray << pssMiB(t->pid());
        }
        {
            const qsizetype items = host.items().size();
            std::unique_ptr<Program> b = launch(bareTray, {}, true);
            // Both are needed: the line shows that the program is up, the additional item that the
            // host has its icon.
            if (!b || !waitFor([&] { return b->printed() && host.items().size() > items; }, 20000)) {
                std::fprintf(stderr, "the bare QSystemTrayIcon program showed no icon\n");
                return {};
            }
            settle(SettleMs);
            if (r > 0)
                bareIcon << pssMiB(b->pid());
        }
    }

    // A watch left alone for a minute after its first round: what its timer costs.
    double idleCpuMs = qQNaN();
    {
        // A new watch, used for this reading alone. The wait for its first round and the settling
        // come before the first reading, so start-up and lookup are not counted as idle time.
        std::unique_ptr<Program> w = launch(lumora, QStringList{u"--watch"_s} + lookup, false);
        if (!w || !firstRoundEnded(*w, [&] { return w->printed(); })) {
            std::fprintf(stderr, "lumora --watch 北京: no first round\n");
            return {};
        }
        settle(SettleMs);
        // The round's process has been waited for: its CPU time is in the watch's already.
        const double before = ProcessTree::cpuMsOf(w->pid()).value_or(qQNaN());
        settle(60000);
        // The difference of two running totals: 310 ms before and 322 ms after give 12 ms, within
        // the goal of 20. If either reading is missing the result is not a number, which fails the
        // comparison below, so the goal shows as not met.
        idleCpuMs = ProcessTree::cpuMsOf(w->pid()).value_or(qQNaN()) - before;
    }

    const auto mibText = [](const QList<double> &values) {
        return u"%1 MiB"_s.arg(median(values), 0, 'f', 1);
    };
    // The number of watches given is that of the rounds kept, without the warm-up.
    QList<Row> rows{
        judged(u"watch between rounds, PSS"_s, mibText(watch),
            u"bare QCoreApplication, one timer "_s + mibText(bare), watch, bare, WatchGoal),
        heldOrNot(u"  engine processes between rounds"_s, engineBetweenRounds ? u"some"_s : u"none"_s,
            u"%1 watches, after their first round"_s.arg(watch.size()), u"none"_s, !engineBetweenRounds),
    };
    if (trayHost)
        rows << judged(u"tray between rounds, PSS"_s, mibText(tray),
            u"bare QSystemTrayIcon "_s + mibText(bareIcon), tray, bareIcon, TrayGoal);
    rows << heldOrNot(u"watch, CPU time in 60 idle seconds"_s, ms(idleCpuMs),
        u"one watch after its first round"_s, u"< %1 ms"_s.arg(IdleCpuGoalMs), idleCpuMs < IdleCpuGoalMs);
    return rows;
}

} // namespace BenchWatch
