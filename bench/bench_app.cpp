// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// Whole-program benchmarks of Lumora, each beside a reference measured in the same run:
//   start-up to first paint         vs. a bare Qt Widgets window with the same style and fonts
//   first lookup from a cold start  vs. headless Chromium loading the same page (--dump-dom)
//   later lookups                   vs. a bare page of the same engine (bench_page) loading the
//                                   same page with the program's engine flags; also without
//                                   them, with jitless JavaScript only, and a plain fetch
//   memory after 1 and N lookups    growth
//   peak memory for one lookup      vs. the bare page program, process by process
//   GL drivers mapped               none in any of the program's processes (/proc/PID/maps)
//   trend window, request to painted  vs. curl making the same two requests (geocoding, then
//                                   the hourly series) in one process run, against the same
//                                   local Open-Meteo
//   watch and tray between rounds   vs. a bare QCoreApplication with one timer and a bare
//                                   QSystemTrayIcon program (PSS); a watch's CPU time when idle
// Each goal's ratio is printed with its 95 % interval over the processes of the run and a
// verdict (see Verdict.h): met, NOT MET or undecided. A stage whose goal is still undecided
// gets more rounds, up to a cap the run prints; a summary lists every goal's verdict.
// Beside wall time, the CPU time (user and system) of every process of the program and of its
// reference, from /proc, for the first lookup and for later lookups.
// The page comes from a server this program runs on 127.0.0.1; nothing leaves the machine.
// Needs a display for the windows (bench/run starts one with xvfb-run).
//
//   bench_app [--runs R] [--max-runs R] [--rounds R] [--max-rounds R] [--lookups N]
//             [--chromium PATH] [--start-up-only] [--trend-only] [--command-line-only]
//             [--later-only] [--watch-only]
#include "BenchClock.h"
#include "BenchCommandLine.h"
#include "BenchFigures.h"
#include "BenchWatch.h"
#include "MeteoServer.h"
#include "PageServer.h"
#include "ProcessTree.h"
#include "StationServer.h"
#include "Verdict.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace Qt::StringLiterals;
using namespace BenchFigures;

namespace {

// Rounds of later lookups: one process of the program and of each reference in each round. Two
// processes of the same program can differ by 40 % in their median on a shared machine (28
// against 42 ms), far more than their lookups do within one: the figures are only as good as
// the number of processes. An undecided goal gets more rounds, up to three times as many.
constexpr int LookupRounds = 8;

// A search-result page of about 100 KB, laid out like a real one: style sheet, scripts, ten
// results, the answer box with the reading, related searches and the page's data block.
QByteArray searchPage(const QString &term)
{
    QString css;
    for (int i = 0; i < 120; ++i)
        css += u".c%1{margin:0 %1px;padding:2px;color:#333;font:13px/1.5 arial,sans-serif}"
               u".c%1 a:hover{text-decoration:underline}\n"_s.arg(i);
    QString script =
        u"var page={term:'%1',results:[]};function track(e){return e&&e.target?e.target.id:null}\n"_s.arg(
            term);
    for (int i = 0; i < 300; ++i)
        script += u"page.results.push({id:%1,rank:%1*3%7,title:'result %1',seen:false});"
                  u"function handler%1(e){page.results[%1].seen=true;return track(e)}\n"_s.arg(i);
    QString results;
    for (int i = 0; i < 10; ++i)
        results +=
            u"<div class=\"result c%1\" id=\"r%1\"><h3><a href=\"/link?url=%1\" onclick=\"handler%1(event)\">"
            u"%2_PM2.5监测网 - 实时空气质量指数查询</a></h3><div class=abstract>%2今日空气质量指数，PM2.5、"
            u"PM10、臭氧、二氧化氮、二氧化硫、一氧化碳浓度实时数据，各监测点位小时均值与日均值，健康指引与"
            u"出行建议，过去二十四小时与过去三十天的变化趋势。</div><div class=meta>www.example%1.cn "
            u"- 百度快照 - 评价</div></div>\n"_s.arg(i)
                .arg(term);
    QString related;
    for (int i = 0; i < 40; ++i)
        related += u"<a href=\"/s?wd=related%1\">相关搜索 %1 空气质量</a> "_s.arg(i);
    QString answer =
        u"<div class=op id=aqi><h2>%1</h2><div class=value>空气质量指数： 85 良</div>"
        u"<div class=source>数据来源：中国环境监测总站　更新时间：今天 10:00</div>"
        u"<div class=detail>首要污染物：PM2.5　PM2.5：62μg/m³　PM10：88μg/m³</div></div>\n"_s.arg(term);
    QString data = u"<script type=\"application/json\" id=data>{\"items\":["_s;
    for (int i = 0; i < 600; ++i)
        data += u"{\"id\":%1,\"station\":\"监测点%1\",\"aqi\":%2,\"pm25\":%3,\"pm10\":%4},"_s.arg(i)
                    .arg(40 + i % 90)
                    .arg(20 + i % 70)
                    .arg(30 + i % 110);
    data += u"{}]}</script>\n"_s;
    const QString page =
        u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1_百度搜索</title><style>%2</style>"
        u"<script>%3</script></head><body><div id=head><form action=/s><input name=wd value=\"%1\">"
        u"<input type=submit value=\"百度一下\"></form></div><div id=content>%4%5</div>"
        u"<div id=rs>%6</div><div id=foot>©2014 Baidu 使用百度前必读</div>%7</body></html>"_s.arg(
            term, css, script, answer, results, related, data);
    return page.toUtf8();
}

// The V8 flags the program's engine runs with: no code generated at run time, no WebAssembly.
// One comma-separated value: Qt splits the variable at spaces.
const QString JitlessFlags = u"--js-flags=--jitless,--no-expose-wasm"_s;

struct Run
{
    qint64 startNs = 0;
    qint64 endNs = 0;
    int exitCode = -1;
    QList<QByteArray> lines; // standard output
    // Sampled every 20 ms over the process tree: the largest sums, and each process at the
    // moment the PSS sum was largest.
    qint64 peakRssKiB = 0;
    qint64 peakPssKiB = 0;
    qint64 peakAnonKiB = 0;
    QList<ProcessTree::Process> atPeak;
    QString glDrivers; // as the program printed them ("gl-drivers ...")
    // CPU time, user and system, of the process and every process it started, from start to
    // exit (the kernel's account of the children waited for).
    double cpuMs = 0;

    double msTo(qint64 ns) const { return (ns - startNs) / 1e6; }
    // The monotonic time printed on the first line that starts with `key`.
    std::optional<qint64> stamp(const QByteArray &key) const
    {
        for (const QByteArray &line : lines)
            if (line.startsWith(key + ' '))
                return line.split(' ').value(1).toLongLong();
        return std::nullopt;
    }
    QList<double> values(const QByteArray &key) const
    {
        QList<double> out;
        for (const QByteArray &line : lines)
            if (line.startsWith(key + ' '))
                out.append(line.split(' ').value(1).toDouble());
        return out;
    }
    // The numbers after "key first" on the line that starts so.
    QList<qint64> fields(const QByteArray &key, const QByteArray &first) const
    {
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split(' ');
            if (f.value(0) == key && f.value(1) == first) {
                QList<qint64> out;
                for (const QByteArray &v : f.mid(2))
                    out.append(v.toLongLong());
                return out;
            }
        }
        return {};
    }
};

// The environment every program here runs in: no engine flags from the caller's shell.
QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    return env;
}

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// This program adopts what its children leave behind (see main()); waits, up to 5 s, for every
// such process to end, so that its CPU time is counted with its program's.
void reapOrphans()
{
    for (int i = 0; i < 500; ++i) {
        const pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid < 0)
            return; // no child left
        if (pid == 0)
            QThread::msleep(10);
    }
    std::fprintf(stderr, "processes left behind by a benchmark did not end within 5 s\n");
}

// Starts a program, waits until it ends (or `timeoutMs` passes, and then kills it), keeping
// what it printed; with `sample`, reads the memory of its process tree every 20 ms.
Run runProcess(const QString &program, const QStringList &args, bool sample, int timeoutMs = 120000,
    const QProcessEnvironment &env = cleanEnvironment())
{
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        run.endNs = monotonicNs();
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &loop, [&] {
        const qint64 root = process.processId();
        if (root <= 0)
            return;
        const QList<ProcessTree::Process> now = ProcessTree::of(root);
        const ProcessTree::Sum sum = ProcessTree::sum(now);
        run.peakRssKiB = qMax(run.peakRssKiB, sum.rssKiB);
        run.peakAnonKiB = qMax(run.peakAnonKiB, sum.anonKiB);
        if (sum.pssKiB > run.peakPssKiB) {
            run.peakPssKiB = sum.pssKiB;
            run.atPeak = now;
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        std::fprintf(stderr, "%s did not end in time; killed\n", qPrintable(program));
        process.kill();
    });
    const double cpuBefore = childrenCpuMs();
    run.startNs = monotonicNs();
    process.start(program, args);
    if (sample)
        sampler.start(20);
    deadline.start(timeoutMs);
    loop.exec();
    sampler.stop();
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(5000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    reapOrphans();
    run.cpuMs = childrenCpuMs() - cpuBefore;
    run.lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : run.lines)
        if (line.startsWith("gl-drivers"))
            run.glDrivers = QString::fromUtf8(line.mid(10)).trimmed();
    return run;
}

double mib(qint64 kib)
{
    return kib / 1024.0;
}

// Every goal judged in this run, for the summary: what, its figure and its verdict.
struct JudgedGoal
{
    QString what, figure;
    Verdict::Outcome outcome;
};
QList<JudgedGoal> judgedGoals;

QString verdict(bool met)
{
    return Verdict::name(met ? Verdict::Outcome::Met : Verdict::Outcome::NotMet);
}

// A goal that holds or not (no figure to be unsure about): judged, kept and printed.
QString goal(const QString &what, const QString &text, bool met)
{
    judgedGoals.append({what, text, met ? Verdict::Outcome::Met : Verdict::Outcome::NotMet});
    return text + u": "_s + verdict(met);
}

QString limitText(double limit)
{
    return u"<= %1x"_s.arg(limit);
}

// A goal "program / reference <= limit", from one figure per process of each.
Verdict::Outcome outcomeOf(const QList<double> &program, const QList<double> &reference, double limit)
{
    return Verdict::judge(Verdict::ratio(program, reference), limit);
}

bool undecided(const QList<double> &program, const QList<double> &reference, double limit)
{
    return outcomeOf(program, reference, limit) == Verdict::Outcome::Undecided;
}

// The ratio with its interval, for rows without a goal.
QString interval(const QList<double> &program, const QList<double> &reference)
{
    return Verdict::text(Verdict::ratio(program, reference));
}

// The ratio and the goal's cells of a row with a ratio goal; the goal is kept for the summary.
std::pair<QString, QString> ratioGoal(
    const QString &what, const QList<double> &program, const QList<double> &reference, double limit)
{
    const Verdict::Ratio r = Verdict::ratio(program, reference);
    const Verdict::Outcome outcome = Verdict::judge(r, limit);
    judgedGoals.append({what, limitText(limit) + u", "_s + Verdict::text(r), outcome});
    return {Verdict::text(r), limitText(limit) + u": "_s + Verdict::name(outcome)};
}

void row(const QString &what, const QString &lumora, const QString &reference = {}, const QString &ratio = {},
    const QString &goal = {})
{
    std::printf("%-36s %-18s %-40s %-21s %s\n", qPrintable(what), qPrintable(lumora), qPrintable(reference),
        qPrintable(ratio), qPrintable(goal));
}

QString percent(double value, double reference)
{
    const double p = 100 * (value - reference) / reference;
    return u"%1%2 %"_s.arg(p >= 0 ? u"+"_s : QString()).arg(p, 0, 'f', 1);
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : u"?"_s;
}

// Per kind of process: how many, and the median over runs of their summed RSS and PSS at the
// moment of the peak.
struct KindCost
{
    QList<double> count, rss, pss, anon;
};
using KindCosts = std::map<QString, KindCost>;

// The peaks of one program's runs, in MiB.
struct Peaks
{
    QList<double> pss, rss, anon;
    void add(const Run &run)
    {
        pss << mib(run.peakPssKiB);
        rss << mib(run.peakRssKiB);
        anon << mib(run.peakAnonKiB);
    }
    // "PSS (anonymous; RSS) MiB"
    QString text() const
    {
        return u"%1 (%2; %3) MiB"_s.arg(median(pss), 0, 'f', 0)
            .arg(median(anon), 0, 'f', 0)
            .arg(median(rss), 0, 'f', 0);
    }
};

// CPU time per lookup by kind of process, in ms, from a lookup program's "cpu-process <after>
// <ms> <kind>" lines after the first and the last lookup. A process that ended meanwhile counts
// with the one that waited for it (a renderer with its zygote).
using CpuByKind = std::map<QString, QList<double>>;
void addCpuByKind(CpuByKind &byKind, const Run &run, int lookups)
{
    std::map<QString, double> first, last;
    const QByteArray end = QByteArray::number(lookups);
    for (const QByteArray &line : run.lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) != "cpu-process")
            continue;
        const QString kind = QString::fromUtf8(f.mid(3).join(' '));
        if (f.value(1) == "1")
            first[kind] += f.value(2).toDouble();
        else if (f.value(1) == end)
            last[kind] += f.value(2).toDouble();
    }
    for (const auto &[kind, ms] : last)
        byKind[kind] << (ms - first[kind]) / (lookups - 1);
}

QString cpuByKindText(const CpuByKind &byKind)
{
    QStringList out;
    for (const auto &[kind, values] : byKind)
        out << u"%1 %2"_s.arg(kind).arg(median(values), 0, 'f', 1);
    return out.join(u", "_s);
}

void addKinds(KindCosts &costs, const Run &run, int runIndex)
{
    std::map<QString, QList<ProcessTree::Process>> byKind;
    for (const ProcessTree::Process &p : run.atPeak)
        byKind[p.kind].append(p);
    for (const auto &entry : byKind)
        costs[entry.first];
    for (auto &[kind, cost] : costs) {
        // A kind missing from a run counts as none in that run.
        while (cost.count.size() < runIndex) {
            cost.count << 0;
            cost.rss << 0;
            cost.pss << 0;
            cost.anon << 0;
        }
        const auto it = byKind.find(kind);
        const ProcessTree::Sum sum =
            ProcessTree::sum(it == byKind.end() ? QList<ProcessTree::Process>() : it->second);
        cost.count << sum.processes;
        cost.rss << mib(sum.rssKiB);
        cost.pss << mib(sum.pssKiB);
        cost.anon << mib(sum.anonKiB);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 9;
    int maxRuns = 0; // three times `runs` unless given
    int rounds = LookupRounds;
    int maxRounds = 0; // three times `rounds` unless given
    int lookups = 200;
    QString chromium = u"chromium"_s;
    const QStringList args = app.arguments();
    bool startUpOnly = false; // start-up alone, for looking into it
    bool trendOnly = false; // the trend window's row alone
    bool commandLineOnly = false; // the command line's rows alone, for quick measuring
    bool laterOnly = false; // later lookups alone, for looking into them
    bool watchOnly = false; // the watch's and the tray's rows alone
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString value = args.value(i + 1);
        if (args.at(i) == u"--runs")
            runs = qMax(1, value.toInt());
        else if (args.at(i) == u"--max-runs")
            maxRuns = value.toInt();
        else if (args.at(i) == u"--rounds")
            rounds = qMax(1, value.toInt());
        else if (args.at(i) == u"--max-rounds")
            maxRounds = value.toInt();
        else if (args.at(i) == u"--lookups")
            lookups = qMax(2, value.toInt());
        else if (args.at(i) == u"--chromium")
            chromium = value;
        else if (args.at(i) == u"--start-up-only")
            startUpOnly = true;
        else if (args.at(i) == u"--trend-only")
            trendOnly = true;
        else if (args.at(i) == u"--command-line-only")
            commandLineOnly = true;
        else if (args.at(i) == u"--later-only")
            laterOnly = true;
        else if (args.at(i) == u"--watch-only")
            watchOnly = true;
        else
            continue;
        i += !args.at(i).endsWith(u"-only");
    }
    maxRuns = qMax(runs, maxRuns > 0 ? maxRuns : 3 * runs);
    maxRounds = qMax(rounds, maxRounds > 0 ? maxRounds : 3 * rounds);
    // Processes the engine's helpers leave behind when the program ends are handed to this
    // program, which waits for them: their CPU time then counts with their program's.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString bare = dir + u"/bench_start_bare"_s;
    const QString lumoraStart = dir + u"/bench_start_lumora"_s;
    const QString lumoraLookups = dir + u"/bench_lookups"_s;
    const QString barePage = dir + u"/bench_page"_s;
    const QString lumoraTrend = dir + u"/bench_trend"_s;
    const QString bareWatch = dir + u"/bench_watch_bare"_s;
    const QString bareTray = dir + u"/bench_tray_bare"_s;

    PageServer server;
    server.serveSearch(searchPage);
    const QString term = u"北京空气质量指数"_s;
    const QString pageUrl =
        u"http://%1/s?wd=%2"_s.arg(server.host(), QString::fromLatin1(QUrl::toPercentEncoding(term)));
    const QByteArray page = searchPage(term);
    const QString loadBefore = loadAverage();
    std::printf("Page: %s, %.1f KB; load average %s\n", qPrintable(pageUrl), page.size() / 1024.0,
        qPrintable(loadBefore));
    std::fflush(stdout);

    // The load, and every goal judged in this run with its verdict.
    const auto printSummary = [&] {
        std::printf("Load average before the run %s, after it %s (%d cores).\n", qPrintable(loadBefore),
            qPrintable(loadAverage()), QThread::idealThreadCount());
        std::printf("\nSummary, each goal's verdict:\n");
        std::map<Verdict::Outcome, int> tally;
        for (const JudgedGoal &g : judgedGoals) {
            ++tally[g.outcome];
            std::printf("  %-10s %-40s %s\n", qPrintable(Verdict::name(g.outcome)), qPrintable(g.what),
                qPrintable(g.figure));
        }
        std::printf("Goals: %d met, %d not met, %d undecided, of %lld.\n", tally[Verdict::Outcome::Met],
            tally[Verdict::Outcome::NotMet], tally[Verdict::Outcome::Undecided],
            qlonglong(judgedGoals.size()));
    };
    const auto failed = [](const QString &what, const Run &run) {
        std::fprintf(stderr, "%s failed (exit %d): %s\n", qPrintable(what), run.exitCode,
            run.lines.join(" | ").constData());
        return 1;
    };
    QProcessEnvironment jitless = cleanEnvironment();
    jitless.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, JitlessFlags);

    // The trend window, from the request to its painted bars, beside curl asking the same local
    // Open-Meteo the same two questions in one process run. No goal: how far the window is from
    // the bare requests.
    MeteoServer meteo;
    meteo.set(u"北京"_s, MeteoServer::Answer::Reading, 80);
    QList<double> trendFirst, trendAgain, curlTrend;
    const auto measureTrend = [&]() -> bool {
        const QString curlAddress = u"%1?latitude=30.0000&longitude=116.4000&hourly=pm2_5,pm10,ozone,"
                                    u"nitrogen_dioxide,sulphur_dioxide,carbon_monoxide&past_days=1&"
                                    u"forecast_days=2&timezone=Asia/Shanghai"_s.arg(meteo.airQuality());
        const QString curlGeocoding =
            meteo.geocoding() + u"?name=%E5%8C%97%E4%BA%AC&count=10&language=zh&format=json"_s;
        for (int r = 0; r <= runs; ++r) {
            const Run l = runProcess(lumoraTrend, {meteo.geocoding(), meteo.airQuality()}, false);
            const Run c = runProcess(u"curl"_s,
                {u"-sf"_s, u"-o"_s, u"/dev/null"_s, curlGeocoding, u"-o"_s, u"/dev/null"_s, curlAddress},
                false);
            if (l.exitCode != 0 || !l.stamp("repainted")) {
                failed(u"Lumora trend window"_s, l);
                return false;
            }
            if (c.exitCode != 0) {
                failed(u"curl"_s, c);
                return false;
            }
            if (r == 0)
                continue;
            trendFirst << (*l.stamp("painted") - *l.stamp("request")) / 1e6;
            trendAgain << (*l.stamp("repainted") - *l.stamp("again")) / 1e6;
            curlTrend << (c.endNs - c.startNs) / 1e6;
        }
        return true;
    };
    const auto printTrend = [&] {
        row(u"trend window, request to painted"_s, ms(median(trendFirst)),
            u"curl, the same two requests "_s + ms(median(curlTrend)), interval(trendFirst, curlTrend));
        row(u"  same, a second trend window"_s, ms(median(trendAgain)),
            u"curl, the same two requests "_s + ms(median(curlTrend)), interval(trendAgain, curlTrend));
    };
    // The watch and the tray between their rounds (see BenchWatch).
    const auto measureWatch = [&] {
        return BenchWatch::measure(
            QString::fromLocal8Bit(LUMORA_EXECUTABLE), server.host(), bareWatch, bareTray, runs, maxRuns);
    };
    // Rows with a goal, kept for the summary.
    const auto printRows = [&](const QList<BenchCommandLine::Row> &rows) {
        for (const BenchCommandLine::Row &r : rows) {
            row(r.what, r.lumora, r.reference, r.ratio, r.goal);
            judgedGoals.append({r.what, r.figure, r.outcome});
        }
    };
    if (watchOnly) {
        const QList<BenchCommandLine::Row> rows = measureWatch();
        if (rows.isEmpty())
            return 1;
        std::printf("\n%d runs of each (after one warm-up run), medians.\n", runs);
        row(u"measure"_s, u"Lumora"_s, u"reference"_s, u"ratio [95 % interval]"_s, u"goal"_s);
        std::printf("%s\n", QByteArray(148, '-').constData());
        printRows(rows);
        return 0;
    }
    if (trendOnly) {
        if (!measureTrend())
            return 1;
        std::printf("\n%d runs of each (after one warm-up run), medians.\n", runs);
        row(u"measure"_s, u"Lumora"_s, u"reference"_s, u"ratio [95 % interval]"_s);
        std::printf("%s\n", QByteArray(148, '-').constData());
        printTrend();
        return 0;
    }

    // The command line, from process start to exit (see BenchCommandLine). The stations' feed has
    // 2,000 stations, about as many as the platform publishes.
    StationServer platform;
    platform.setRows(StationRows::standIn(2000));
    const BenchCommandLine::StationsAddress stations{platform.feed(), StationServer::trustedCertificateFile(),
        BenchCommandLine::stationsTrust(StationServer::trustedCertificateFile())};
    const auto measureCommandLine = [&] {
        return BenchCommandLine::measure(QString::fromLocal8Bit(LUMORA_EXECUTABLE), server.host(), pageUrl,
            chromium, {meteo.geocoding(), meteo.airQuality()}, stations, runs, maxRuns);
    };
    if (commandLineOnly) {
        const QList<BenchCommandLine::Row> rows = measureCommandLine();
        if (rows.isEmpty())
            return 1;
        std::printf("\n%d runs of each (after one warm-up run), medians; a goal still undecided gets more, "
                    "up to %d runs.\n%s\n",
            runs, maxRuns, qPrintable(BenchCommandLine::describe(stations.trust)));
        row(u"measure"_s, u"Lumora"_s, u"reference"_s, u"ratio [95 % interval]"_s, u"goal"_s);
        std::printf("%s\n", QByteArray(148, '-').constData());
        printRows(rows);
        printSummary();
        return 0;
    }

    // 1. Start-up: interleaved, the first round only warms the file cache. While the goal is
    // undecided, more rounds of the program and its reference, up to the cap.
    QList<double> barePaint, lumoraPaint, eagerPaint;
    QHash<QByteArray, QList<double>> bareStep, lumoraStep; // the time of each step, from process start
    int helpersAtPaint = 0, helpersAtEagerPaint = 0;
    constexpr double StartUpGoal = 1.2;
    // The display server goes on working for a while after a client has gone (Xvfb: 30 to 40 ms
    // of CPU within 100 ms of each window's exit). Each start waits that out: otherwise the
    // program, always started right after the bare window, would share the server with that
    // window's exit, while the bare window starts after the engine's processes have been reaped.
    const auto startWhenServerIsIdle = [](const QString &program, const QStringList &arguments) {
        QThread::msleep(200);
        return runProcess(program, arguments, false);
    };
    for (int r = 0;
         !laterOnly && (r <= runs || (r <= maxRuns && undecided(lumoraPaint, barePaint, StartUpGoal))); ++r) {
        const bool extra = r > runs;
        const Run b = startWhenServerIsIdle(bare, {});
        const Run l = startWhenServerIsIdle(lumoraStart, {});
        const Run e = extra ? Run() : startWhenServerIsIdle(lumoraStart, {u"--engine-first"_s});
        if (!b.stamp("paint"))
            return failed(u"bare window"_s, b);
        if (!l.stamp("paint"))
            return failed(u"Lumora start-up"_s, l);
        if (!extra && !e.stamp("paint"))
            return failed(u"Lumora start-up, engine first"_s, e);
        if (r == 0)
            continue;
        barePaint << b.msTo(*b.stamp("paint"));
        lumoraPaint << l.msTo(*l.stamp("paint"));
        if (!extra)
            eagerPaint << e.msTo(*e.stamp("paint"));
        for (const QByteArray step : {"main", "app", "setup", "window"}) {
            bareStep[step] << b.msTo(b.stamp(step).value_or(b.startNs));
            lumoraStep[step] << l.msTo(l.stamp(step).value_or(l.startNs));
        }
        // "paint <ns> children <n>"
        const auto children = [](const Run &run) {
            return int(run.fields("paint", QByteArray::number(*run.stamp("paint"))).value(1));
        };
        helpersAtPaint = qMax(helpersAtPaint, children(l));
        if (!extra)
            helpersAtEagerPaint = qMax(helpersAtEagerPaint, children(e));
    }

    // Filled in by the stages below: how many rounds each took.
    int firstLookupRuns = 0, memoryRuns = 0, lookupRounds = 0;
    const auto printHeader = [&](const QString &note = {}) {
        std::printf(
            "\n%d runs of each (after one warm-up run for times), medians; %d lookups in one process, "
            "%d times. A goal still undecided gets more, up to %d runs and %d rounds of lookups.\n",
            runs, lookups, rounds, maxRuns, maxRounds);
        std::printf(
            "Ratios: Hodges-Lehmann estimate over the processes [95 %% interval]; a goal is met when the "
            "whole interval is within it, NOT MET when none of it is.\n");
        std::printf(
            "Runs taken: start-up %lld, first lookup %d, peak memory %d; rounds of later lookups %d.\n",
            qlonglong(lumoraPaint.size()), firstLookupRuns, memoryRuns, lookupRounds);
        if (!note.isEmpty())
            std::printf("%s\n", qPrintable(note));
        row(u"measure"_s, u"Lumora"_s, u"reference"_s, u"ratio [95 % interval]"_s, u"goal"_s);
        std::printf("%s\n", QByteArray(148, '-').constData());
    };
    const auto printStartUp = [&] {
        const double paint = median(lumoraPaint), barePaintMs = median(barePaint);
        const auto [startRatio, startGoal] =
            ratioGoal(u"start-up to first paint"_s, lumoraPaint, barePaint, StartUpGoal);
        row(u"start-up to first paint"_s, ms(paint), u"bare Qt window "_s + ms(barePaintMs), startRatio,
            startGoal);
        // Where the time goes: each step's time in each run, from the step before it.
        QList<double> lumoraBefore(lumoraPaint.size(), 0), bareBefore(barePaint.size(), 0);
        for (const auto &[step, label] : {std::pair{"main", "  loading, to main()"},
                 {"app", "  application object"}, {"setup", "  application set up (style...)"},
                 {"window", "  window built"}, {"paint", "  shown and painted"}}) {
            const QList<double> l = step == QByteArray("paint") ? lumoraPaint : lumoraStep.value(step);
            const QList<double> b = step == QByteArray("paint") ? barePaint : bareStep.value(step);
            QList<double> lumoraTook, bareTook;
            for (qsizetype i = 0; i < l.size(); ++i)
                lumoraTook << l.at(i) - lumoraBefore.at(i);
            for (qsizetype i = 0; i < b.size(); ++i)
                bareTook << b.at(i) - bareBefore.at(i);
            row(QString::fromLatin1(label), ms(median(lumoraTook)),
                u"bare Qt window "_s + ms(median(bareTook)), interval(lumoraTook, bareTook));
            lumoraBefore = l;
            bareBefore = b;
        }
        const double eager = median(eagerPaint);
        row(u"  same, engine loaded before show"_s, ms(eager), u"engine after first paint "_s + ms(paint),
            interval(eagerPaint, lumoraPaint),
            goal(u"engine does not delay the first paint"_s, u"engine must not delay the paint"_s,
                helpersAtPaint == 0));
        row(u"  engine processes at first paint"_s, QString::number(helpersAtPaint),
            u"engine loaded before show: %1"_s.arg(helpersAtEagerPaint));
    };
    if (startUpOnly) {
        printHeader();
        printStartUp();
        return 0;
    }

    // 2. First lookup from a cold start, beside headless Chromium with a fresh profile.
    const auto chromiumRun = [&](bool sample) {
        QTemporaryDir profile;
        return runProcess(chromium,
            {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--user-data-dir="_s + profile.path(),
                u"--disable-background-networking"_s, u"--disable-component-update"_s, u"--no-first-run"_s,
                u"--disable-sync"_s, u"--dump-dom"_s, pageUrl},
            sample);
    };
    constexpr double FirstLookupGoal = 0.35;
    QList<double> lumoraFirst, chromiumFirst, lumoraFirstCpu, chromiumFirstCpu;
    for (int r = 0; !laterOnly &&
         (r <= runs || (r <= maxRuns && undecided(lumoraFirst, chromiumFirst, FirstLookupGoal)));
         ++r) {
        const Run l = runProcess(lumoraLookups, {server.host(), u"1"_s}, false);
        const Run c = chromiumRun(false);
        if (l.exitCode != 0 || !l.stamp("line"))
            return failed(u"Lumora first lookup"_s, l);
        if (c.exitCode != 0 || !c.lines.join('\n').contains("数据来源"))
            return failed(u"headless Chromium"_s, c);
        if (r == 0)
            continue;
        lumoraFirst << l.msTo(*l.stamp("line"));
        chromiumFirst << (c.endNs - c.startNs) / 1e6;
        lumoraFirstCpu << l.cpuMs;
        chromiumFirstCpu << c.cpuMs;
    }
    firstLookupRuns = int(lumoraFirst.size());

    // The command line, from process start to exit.
    const QList<BenchCommandLine::Row> commandLine =
        laterOnly ? QList<BenchCommandLine::Row>() : measureCommandLine();
    if (!laterOnly && (commandLine.isEmpty() || !measureTrend()))
        return 1;
    const QList<BenchCommandLine::Row> watchRows =
        laterOnly ? QList<BenchCommandLine::Row>() : measureWatch();
    if (!laterOnly && watchRows.isEmpty())
        return 1;

    // 3. Peak memory for one lookup, each program sampled the same way, process by process. Lumora
    // also runs with X11's GLX integration forced on, as a program that loads the GL driver.
    QProcessEnvironment withGl = cleanEnvironment();
    withGl.insert(u"QT_XCB_GL_INTEGRATION"_s, u"xcb_glx"_s);
    Peaks lumoraPeak, pagePeak, chromiumPeak, withGlPeak;
    QString lumoraGl, pageGl, withGlGl; // the GL drivers each mapped, in the last run
    KindCosts lumoraKinds, pageKinds;
    QString engineFlags;
    constexpr double PeakMemoryGoal = 0.85;
    // Later lookups alone need one run of it: the engine's command line the program sets.
    for (int r = 0; r < (laterOnly ? 1 : runs) ||
         (!laterOnly && r < maxRuns && undecided(lumoraPeak.pss, pagePeak.pss, PeakMemoryGoal));
         ++r) {
        const Run l = runProcess(lumoraLookups, {server.host(), u"1"_s}, true);
        const Run p = runProcess(barePage, {pageUrl, u"1"_s}, true);
        if (l.exitCode != 0)
            return failed(u"Lumora, memory for one lookup"_s, l);
        if (p.exitCode != 0)
            return failed(u"bare page, memory for one load"_s, p);
        lumoraPeak.add(l);
        pagePeak.add(p);
        addKinds(lumoraKinds, l, r);
        addKinds(pageKinds, p, r);
        lumoraGl = l.glDrivers;
        pageGl = p.glDrivers;
        for (const QByteArray &line : l.lines)
            if (line.startsWith("engine-flags"))
                engineFlags = QString::fromUtf8(line.mid(12)).trimmed();
        // Past the first runs, only the program and the reference its goal is judged by.
        if (r >= runs || laterOnly)
            continue;
        const Run c = chromiumRun(true);
        const Run g = runProcess(lumoraLookups, {server.host(), u"1"_s}, true, 120000, withGl);
        if (c.exitCode != 0)
            return failed(u"headless Chromium, memory"_s, c);
        if (g.exitCode != 0)
            return failed(u"Lumora with the GL driver"_s, g);
        chromiumPeak.add(c);
        withGlPeak.add(g);
        withGlGl = g.glDrivers;
    }
    memoryRuns = int(lumoraPeak.pss.size());

    // 4. Later lookups in one process, N of each, in rounds, every other one in the opposite
    // order, so that a change in the machine's load meets all alike and no one process decides a
    // median. The bare page also runs with the whole engine command line the program sets.
    QProcessEnvironment programFlags = cleanEnvironment();
    programFlags.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, engineFlags);
    constexpr double LaterLookupsGoal = 1.1, LaterCpuGoal = 1.05, JitlessCostGoal = 1.1;
    // "isolated": the bare page with the program's flags, read from a script world of its own: what
    // reading that way would cost the engine, beside what the program costs reading from the page's.
    QList<double> later, pageLater, jitlessLater, flagsLater, isolatedLater, fetches; // every lookup
    // Per process: the median of its lookups, and its CPU time per lookup (all its processes,
    // user and system, from the end of the first lookup to the end of the last, in ms).
    QList<double> laterMedians, pageMedians, jitlessMedians, flagsMedians, isolatedMedians;
    QList<double> laterCpu, pageCpu, jitlessCpu, flagsCpu, isolatedCpu;
    CpuByKind laterCpuByKind, flagsCpuByKind, isolatedCpuByKind;
    const auto cpuPerLookup = [&](const Run &run) {
        const QList<qint64> atFirst = run.fields("cpu", "1"),
                            atEnd = run.fields("cpu", QByteArray::number(lookups));
        return atFirst.isEmpty() || atEnd.isEmpty() ? qQNaN()
                                                    : double(atEnd.at(0) - atFirst.at(0)) / (lookups - 1);
    };
    Run lumoraMemory, pageMemory; // the first run of each, for its memory lines
    // What typeof WebAssembly gives: the flags at work.
    QString pageWasm, jitlessWasm, flagsWasm, isolatedWasm;
    const auto programUndecided = [&] {
        return undecided(laterMedians, flagsMedians, LaterLookupsGoal) ||
            undecided(laterCpu, flagsCpu, LaterCpuGoal);
    };
    const auto jitlessUndecided = [&] { return undecided(jitlessMedians, pageMedians, JitlessCostGoal); };
    for (int round = 0; round < rounds || (round < maxRounds && (programUndecided() || jitlessUndecided()));
         ++round) {
        const auto lumoraMany = [&] {
            const Run l =
                runProcess(lumoraLookups, {server.host(), QString::number(lookups), u"30"_s}, false, 600000);
            if (l.exitCode != 0)
                return failed(u"Lumora lookups"_s, l);
            later << l.values("lookup");
            laterMedians << median(l.values("lookup"));
            laterCpu << cpuPerLookup(l);
            addCpuByKind(laterCpuByKind, l, lookups);
            fetches << l.values("fetch");
            if (lumoraMemory.lines.isEmpty())
                lumoraMemory = l;
            return 0;
        };
        const auto pageMany = [&](const QProcessEnvironment &env, QList<double> &into, QList<double> &medians,
                                  QList<double> &cpu, QString &wasm, CpuByKind *byKind = nullptr,
                                  bool isolated = false) {
            QStringList arguments{pageUrl, QString::number(lookups)};
            if (isolated)
                arguments << u"isolated"_s;
            const Run p = runProcess(barePage, arguments, false, 600000, env);
            if (p.exitCode != 0)
                return failed(u"bare page loads"_s, p);
            into << p.values("lookup");
            medians << median(p.values("lookup"));
            cpu << cpuPerLookup(p);
            if (byKind)
                addCpuByKind(*byKind, p, lookups);
            if (&into == &pageLater && pageMemory.lines.isEmpty())
                pageMemory = p;
            for (const QByteArray &line : p.lines)
                if (line.startsWith("webassembly "))
                    wasm = QString::fromUtf8(line.mid(12));
            return 0;
        };
        // The program and the reference it is judged by run side by side: a slow spell of the
        // machine meets both, not two processes of one of them. Past the first rounds, only the
        // pairs whose goal is still undecided.
        const bool first = round < rounds, programPair = first || programUndecided(),
                   jitlessPair = first || jitlessUndecided();
        std::vector<std::function<int()>> order;
        if (first)
            order.push_back([&] {
                return pageMany(programFlags, isolatedLater, isolatedMedians, isolatedCpu, isolatedWasm,
                    &isolatedCpuByKind, true);
            });
        if (programPair) {
            order.push_back(lumoraMany);
            order.push_back([&] {
                return pageMany(programFlags, flagsLater, flagsMedians, flagsCpu, flagsWasm, &flagsCpuByKind);
            });
        }
        if (jitlessPair) {
            order.push_back(
                [&] { return pageMany(cleanEnvironment(), pageLater, pageMedians, pageCpu, pageWasm); });
            order.push_back(
                [&] { return pageMany(jitless, jitlessLater, jitlessMedians, jitlessCpu, jitlessWasm); });
        }
        if (round % 2)
            std::reverse(order.begin(), order.end());
        for (const std::function<int()> &one : order)
            if (const int failure = one())
                return failure;
        lookupRounds = round + 1;
    }
    const auto printLater = [&] {
        // Judged beside the bare page with the same engine command line: what the flags cost (no
        // JIT, a capped heap) is the engine's, not the program's.
        const double lookupMs = median(later), pageMs = median(pageLater), jitlessMs = median(jitlessLater);
        const double flagsMs = median(flagsLater);
        const auto [laterRatio, laterGoal] =
            ratioGoal(u"later lookups, click to line"_s, laterMedians, flagsMedians, LaterLookupsGoal);
        row(u"later lookups, click to line (%1)"_s.arg(later.size()), ms(lookupMs),
            u"bare QWebEnginePage, program's flags "_s + ms(flagsMs), laterRatio, laterGoal);
        const auto [cpuRatio, cpuGoal] =
            ratioGoal(u"later lookups, CPU time per lookup"_s, laterCpu, flagsCpu, LaterCpuGoal);
        row(u"  CPU time per lookup, all processes"_s, ms(median(laterCpu)),
            u"bare page, program's flags "_s + ms(median(flagsCpu)), cpuRatio, cpuGoal);
        // A row without a goal compares the rounds both sides ran in: past the first rounds only
        // the pair of an undecided goal runs, and a quicker spell of the machine in those rounds
        // would meet one side only. Each process gives lookups - 1 timed lookups.
        const auto inSameRounds = [](const QList<double> &a, const QList<double> &b) {
            const qsizetype n = qMin(a.size(), b.size());
            return interval(a.first(n), b.first(n));
        };
        const auto sameRounds = [&](const QString &what, const QList<double> &program,
                                    const QList<double> &programMedians, const QList<double> &programCpu,
                                    const QString &reference, const QList<double> &other,
                                    const QList<double> &otherMedians, const QList<double> &otherCpu) {
            const qsizetype n = qMin(programMedians.size(), otherMedians.size());
            const qsizetype timed = lookups - 1;
            row(what, ms(median(program.first(qMin(program.size(), n * timed)))),
                reference + ms(median(other.first(qMin(other.size(), n * timed)))),
                inSameRounds(programMedians, otherMedians));
            row(u"  same, CPU time per lookup"_s, ms(median(programCpu.first(n))),
                reference + ms(median(otherCpu.first(n))), inSameRounds(programCpu, otherCpu));
        };
        sameRounds(u"  beside bare page, own script world"_s, later, laterMedians, laterCpu,
            u"own script world, program's flags "_s, isolatedLater, isolatedMedians, isolatedCpu);
        sameRounds(u"  Lumora beside the bare page, no flags"_s, later, laterMedians, laterCpu,
            u"bare QWebEnginePage "_s, pageLater, pageMedians, pageCpu);
        const auto [jitlessRatio, jitlessGoal] =
            ratioGoal(u"jitless JavaScript, bare page"_s, jitlessMedians, pageMedians, JitlessCostGoal);
        row(u"  bare page, jitless JavaScript"_s, ms(jitlessMs), u"bare page, JIT "_s + ms(pageMs),
            jitlessRatio, jitlessGoal);
        row(u"  bare page, the program's flags"_s, ms(flagsMs), u"bare page, no flags "_s + ms(pageMs),
            inSameRounds(flagsMedians, pageMedians));
        const double fetchMs = median(fetches);
        row(u"  plain HTTP fetch of the page"_s, ms(fetchMs), {}, {},
            u"Lumora's lookup: fetch + "_s + ms(lookupMs - fetchMs));
    };
    const auto figures = [](const QList<double> &values) {
        QStringList out;
        for (const double v : values)
            out << QString::number(v, 'f', 1);
        return out.join(u' ');
    };
    const auto printLaterByProcess = [&] {
        std::printf(
            "Later lookups, each process's median (ms), round by round: Lumora %s; the program's flags %s; "
            "bare page %s; jitless %s; read from its own script world %s.\n",
            qPrintable(figures(laterMedians)), qPrintable(figures(flagsMedians)),
            qPrintable(figures(pageMedians)), qPrintable(figures(jitlessMedians)),
            qPrintable(figures(isolatedMedians)));
        std::printf(
            "Later lookups, each process's CPU time per lookup (ms): Lumora %s; the program's flags %s; bare "
            "page %s; jitless %s; read from its own script world %s.\n",
            qPrintable(figures(laterCpu)), qPrintable(figures(flagsCpu)), qPrintable(figures(pageCpu)),
            qPrintable(figures(jitlessCpu)), qPrintable(figures(isolatedCpu)));
        std::printf("Later lookups, CPU time per lookup by process (ms, medians): Lumora %s; the program's "
                    "flags %s; read from its own script world %s.\n",
            qPrintable(cpuByKindText(laterCpuByKind)), qPrintable(cpuByKindText(flagsCpuByKind)),
            qPrintable(cpuByKindText(isolatedCpuByKind)));
        std::printf("Lumora's engine runs with %s.\n",
            engineFlags.isEmpty() ? "no extra flags" : qPrintable(u"\"%1\""_s.arg(engineFlags)));
    };
    if (laterOnly) {
        printHeader();
        printLater();
        std::printf("\n");
        printLaterByProcess();
        printSummary();
        return 0;
    }

    const QByteArray warmAt = QByteArray::number(qMax(2, lookups / 10)), endAt = QByteArray::number(lookups);
    // "memory <after> <RSS> <peak RSS> <PSS> <processes> <anonymous PSS>"
    const QList<qint64> after1 = lumoraMemory.fields("memory", "1"),
                        afterWarm = lumoraMemory.fields("memory", warmAt),
                        afterN = lumoraMemory.fields("memory", endAt);
    const QList<qint64> page1 = pageMemory.fields("memory", "1"), pageN = pageMemory.fields("memory", endAt);
    if (after1.size() < 5 || afterWarm.size() < 5 || afterN.size() < 5 || page1.size() < 5 ||
        pageN.size() < 5) {
        std::fprintf(stderr, "Lumora lookups printed no memory\n");
        return 1;
    }

    // The table.
    printHeader(BenchCommandLine::describe(stations.trust));
    printStartUp();

    const double first = median(lumoraFirst), chromiumMs = median(chromiumFirst);
    const auto [firstRatio, firstGoal] =
        ratioGoal(u"first lookup, process start to line"_s, lumoraFirst, chromiumFirst, FirstLookupGoal);
    row(u"first lookup, process start to line"_s, ms(first), u"headless Chromium "_s + ms(chromiumMs),
        firstRatio, firstGoal);
    // Both to exit: the kernel counts a process's CPU time when it has ended.
    row(u"  CPU time, process start to exit"_s, ms(median(lumoraFirstCpu)),
        u"headless Chromium "_s + ms(median(chromiumFirstCpu)), interval(lumoraFirstCpu, chromiumFirstCpu));
    printRows(commandLine);
    printTrend();
    printRows(watchRows);
    printLater();

    const auto memoryCell = [](const QList<qint64> &m) {
        return u"%1 (%2; %3) MiB"_s.arg(mib(m.at(2)), 0, 'f', 0)
            .arg(mib(m.at(4)), 0, 'f', 0)
            .arg(mib(m.at(0)), 0, 'f', 0);
    };
    // PSS (anonymous; RSS)
    const auto growth = [](const QList<qint64> &to, const QList<qint64> &from) {
        return percent(to.at(2), from.at(2)) + u" ("_s + percent(to.at(4), from.at(4)) + u"; "_s +
            percent(to.at(0), from.at(0)) + u')';
    };
    row(u"memory after 1 lookup"_s, memoryCell(after1), u"%1 processes"_s.arg(after1.at(3)));
    // Judged by RSS from the first lookup on (PSS also moves with what else runs), and by the
    // processes' own memory once warm: the engine's renderer grows its heap over the first
    // lookups, a bare page's as much.
    row(u"memory after %1 lookups"_s.arg(lookups), memoryCell(afterN), u"after 1 lookup"_s,
        growth(afterN, after1), u"RSS growth < 10 %: "_s + verdict(afterN.at(0) < 1.1 * after1.at(0)));
    row(u"  once warm, lookups %1 to %2"_s.arg(QString::fromLatin1(warmAt)).arg(lookups),
        memoryCell(afterWarm),
        u"after %1 lookups, growth to %2"_s.arg(QString::fromLatin1(warmAt)).arg(lookups),
        growth(afterN, afterWarm),
        u"own memory growth < 10 %: "_s + verdict(afterN.at(4) < 1.1 * afterWarm.at(4)));
    row(u"  bare QWebEnginePage, 1 to %1 loads"_s.arg(lookups), memoryCell(pageN),
        u"after 1 load "_s + memoryCell(page1), growth(pageN, page1));
    // Where Lumora's growth is, process by process: "process <after> <RSS> <PSS> <anonymous> <kind>".
    const auto anonByKind = [&](const QByteArray &after) {
        std::map<QString, qint64> kinds;
        for (const QByteArray &line : lumoraMemory.lines) {
            const QList<QByteArray> f = line.split(' ');
            if (f.value(0) == "process" && f.value(1) == after)
                kinds[QString::fromUtf8(f.mid(5).join(' '))] += f.value(4).toLongLong();
        }
        return kinds;
    };
    const std::map<QString, qint64> kinds1 = anonByKind("1"), kindsN = anonByKind(endAt);
    QStringList byKind;
    for (const auto &[kind, anon] : kindsN) {
        const auto before = kinds1.find(kind);
        const double change = mib(anon - (before == kinds1.end() ? 0 : before->second));
        byKind << u"%1 %2%3"_s.arg(kind.section(u' ', 0, 0), change >= 0 ? u"+"_s : QString())
                      .arg(change, 0, 'f', 1);
    }
    row(u"  anonymous growth by process, MiB"_s, byKind.join(u", "_s));

    const auto [peakRatio, peakGoal] =
        ratioGoal(u"peak memory for one lookup, PSS"_s, lumoraPeak.pss, pagePeak.pss, PeakMemoryGoal);
    row(u"peak memory for one lookup"_s, lumoraPeak.text(), u"bare QWebEnginePage "_s + pagePeak.text(),
        peakRatio, u"PSS "_s + peakGoal);
    row(u"  same, anonymous part"_s, u"%1 MiB"_s.arg(median(lumoraPeak.anon), 0, 'f', 0),
        u"bare QWebEnginePage %1 MiB"_s.arg(median(pagePeak.anon), 0, 'f', 0),
        interval(lumoraPeak.anon, pagePeak.anon));
    row(u"  Lumora with the GL driver loaded"_s, withGlPeak.text(), u"Lumora as it is"_s,
        interval(withGlPeak.pss, lumoraPeak.pss));
    row(u"  headless Chromium"_s, chromiumPeak.text());
    const auto drivers = [](const QString &list) { return list.isEmpty() ? u"none"_s : list; };
    row(u"GL drivers mapped, after one lookup"_s, drivers(lumoraGl),
        u"bare QWebEnginePage: "_s + drivers(pageGl), {},
        goal(u"no GL driver mapped"_s, u"none"_s, lumoraGl.isEmpty()));
    row(u"  Lumora, QT_XCB_GL_INTEGRATION=xcb_glx"_s, drivers(withGlGl));

    // Process by process, at the moment of the peak.
    std::printf(
        "\nProcesses at the peak for one lookup (per kind, medians: how many, PSS (anonymous; RSS)):\n");
    std::printf("%-24s %-36s %s\n", "kind", "Lumora", "bare QWebEnginePage");
    KindCosts all = lumoraKinds;
    for (const auto &[kind, cost] : pageKinds)
        all[kind];
    const auto cell = [](const KindCosts &costs, const QString &kind) {
        const auto it = costs.find(kind);
        if (it == costs.end() || median(it->second.count) == 0)
            return u"-"_s;
        return u"%1 x %2 (%3; %4) MiB"_s.arg(median(it->second.count))
            .arg(median(it->second.pss), 0, 'f', 0)
            .arg(median(it->second.anon), 0, 'f', 0)
            .arg(median(it->second.rss), 0, 'f', 0);
    };
    for (const auto &[kind, cost] : all)
        if (cell(lumoraKinds, kind) != u"-" || cell(pageKinds, kind) != u"-") // not one that came and went
            std::printf("%-24s %-36s %s\n", qPrintable(kind), qPrintable(cell(lumoraKinds, kind)),
                qPrintable(cell(pageKinds, kind)));
    printLaterByProcess();
    std::printf("The bare page with %s: WebAssembly is \"%s\" (with the program's flags: \"%s\"; without: "
                "\"%s\").\n",
        qPrintable(JitlessFlags), qPrintable(jitlessWasm), qPrintable(flagsWasm), qPrintable(pageWasm));
    printSummary();
    return 0;
}
