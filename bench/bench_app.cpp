// Whole-program benchmarks of Lumora, each beside a reference measured in the same run:
//   start-up to first paint        vs. a bare Qt Widgets window with the same style and fonts
//   first lookup from a cold start vs. headless Chromium loading the same page (--dump-dom)
//   later lookups                  vs. a plain HTTP fetch of the same page
//   memory after 1 and N lookups   vs. headless Chromium's peak while loading the same page
// The page comes from a server this program runs on 127.0.0.1; nothing leaves the machine.
// Needs a display for the windows (bench/run starts one with xvfb-run).
//
//   bench_app [--runs R] [--lookups N] [--chromium PATH]
#include "BenchClock.h"
#include "PageServer.h"
#include "ProcessTree.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>

namespace {

// A search-result page of about 100 KB, laid out like a real one: style sheet, scripts, ten
// results, the answer box with the reading, related searches and the page's data block.
QByteArray searchPage(const QString &term)
{
    QString css;
    for (int i = 0; i < 120; ++i)
        css += u".c%1{margin:0 %1px;padding:2px;color:#333;font:13px/1.5 arial,sans-serif}"
               u".c%1 a:hover{text-decoration:underline}\n"_qs.arg(i);
    QString script =
        u"var page={term:'%1',results:[]};function track(e){return e&&e.target?e.target.id:null}\n"_qs.arg(
            term);
    for (int i = 0; i < 300; ++i)
        script += u"page.results.push({id:%1,rank:%1*3%7,title:'result %1',seen:false});"
                  u"function handler%1(e){page.results[%1].seen=true;return track(e)}\n"_qs.arg(i);
    QString results;
    for (int i = 0; i < 10; ++i)
        results +=
            u"<div class=\"result c%1\" id=\"r%1\"><h3><a href=\"/link?url=%1\" onclick=\"handler%1(event)\">"
            u"%2_PM2.5监测网 - 实时空气质量指数查询</a></h3><div class=abstract>%2今日空气质量指数，PM2.5、"
            u"PM10、臭氧、二氧化氮、二氧化硫、一氧化碳浓度实时数据，各监测点位小时均值与日均值，健康指引与"
            u"出行建议，过去二十四小时与过去三十天的变化趋势。</div><div class=meta>www.example%1.cn "
            u"- 百度快照 - 评价</div></div>\n"_qs.arg(i)
                .arg(term);
    QString related;
    for (int i = 0; i < 40; ++i)
        related += u"<a href=\"/s?wd=related%1\">相关搜索 %1 空气质量</a> "_qs.arg(i);
    QString answer =
        u"<div class=op id=aqi><h2>%1</h2><div class=value>空气质量指数： 85 良</div>"
        u"<div class=source>数据来源：中国环境监测总站　更新时间：今天 10:00</div>"
        u"<div class=detail>首要污染物：PM2.5　PM2.5：62μg/m³　PM10：88μg/m³</div></div>\n"_qs.arg(term);
    QString data = u"<script type=\"application/json\" id=data>{\"items\":["_qs;
    for (int i = 0; i < 600; ++i)
        data += u"{\"id\":%1,\"station\":\"监测点%1\",\"aqi\":%2,\"pm25\":%3,\"pm10\":%4},"_qs.arg(i)
                    .arg(40 + i % 90)
                    .arg(20 + i % 70)
                    .arg(30 + i % 110);
    data += u"{}]}</script>\n"_qs;
    const QString page =
        u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1_百度搜索</title><style>%2</style>"
        u"<script>%3</script></head><body><div id=head><form action=/s><input name=wd value=\"%1\">"
        u"<input type=submit value=\"百度一下\"></form></div><div id=content>%4%5</div>"
        u"<div id=rs>%6</div><div id=foot>©2014 Baidu 使用百度前必读</div>%7</body></html>"_qs.arg(
            term, css, script, answer, results, related, data);
    return page.toUtf8();
}

struct Run
{
    qint64 startNs = 0;
    qint64 endNs = 0;
    int exitCode = -1;
    QList<QByteArray> lines; // standard output
    qint64 peakRssKiB = 0; // largest sum of RSS over the tree, sampled every 20 ms
    qint64 peakPssKiB = 0;
    QHash<qint64, qint64> lastHwmKiB; // per process, the peak RSS last seen
    qint64 hwmKiB() const { return std::accumulate(lastHwmKiB.cbegin(), lastHwmKiB.cend(), qint64(0)); }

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

// Starts a program, waits until it ends (or `timeoutMs` passes, and then kills it), keeping
// what it printed; with `sample`, sums up the memory of its process tree every 20 ms.
Run runProcess(const QString &program, const QStringList &args, bool sample, int timeoutMs = 120000)
{
    Run run;
    QProcess process;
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
        const qint64 pid = process.processId();
        if (pid <= 0)
            return;
        qint64 rss = 0, pss = 0;
        for (const ProcessTree::ProcessMemory &m : ProcessTree::perProcess(pid)) {
            rss += m.rssKiB;
            pss += m.pssKiB;
            run.lastHwmKiB.insert(m.pid, m.hwmKiB);
        }
        run.peakRssKiB = qMax(run.peakRssKiB, rss);
        run.peakPssKiB = qMax(run.peakPssKiB, pss);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        std::fprintf(stderr, "%s did not end in time; killed\n", qPrintable(program));
        process.kill();
    });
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
    run.lines = process.readAllStandardOutput().split('\n');
    return run;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double mib(qint64 kib)
{
    return kib / 1024.0;
}

QString verdict(bool met)
{
    return met ? u"met"_qs : u"NOT MET"_qs;
}

void row(const QString &what, const QString &lumora, const QString &reference, const QString &ratio,
    const QString &goal)
{
    std::printf("%-34s %-14s %-30s %-9s %s\n", qPrintable(what), qPrintable(lumora), qPrintable(reference),
        qPrintable(ratio), qPrintable(goal));
}

QString ms(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 0) + u" ms"_qs;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 9;
    int lookups = 200;
    QString chromium = u"chromium"_qs;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--runs")
            runs = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == u"--lookups")
            lookups = qMax(2, args.at(i + 1).toInt());
        else if (args.at(i) == u"--chromium")
            chromium = args.at(i + 1);
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString bare = dir + u"/bench_start_bare"_qs;
    const QString lumoraStart = dir + u"/bench_start_lumora"_qs;
    const QString lumoraLookups = dir + u"/bench_lookups"_qs;

    PageServer server;
    server.serveSearch(searchPage);
    const QString term = u"北京空气质量指数"_qs;
    const QString pageUrl =
        u"http://%1/s?wd=%2"_qs.arg(server.host(), QString::fromLatin1(QUrl::toPercentEncoding(term)));
    const QByteArray page = searchPage(term);
    std::printf("Page: %s, %.1f KB\n", qPrintable(pageUrl), page.size() / 1024.0);
    std::fflush(stdout);

    const auto failed = [](const QString &what, const Run &run) {
        std::fprintf(stderr, "%s failed (exit %d): %s\n", qPrintable(what), run.exitCode,
            run.lines.join(" | ").constData());
        return 1;
    };

    // 1. Start-up: interleaved, the first round only warms the file cache.
    QList<double> barePaint, lumoraPaint, eagerPaint, sharedGlPaint;
    QHash<QByteArray, QList<double>> bareStep, lumoraStep; // the time of each step, from process start
    int helpersAtPaint = 0;
    for (int r = 0; r <= runs; ++r) {
        const Run b = runProcess(bare, {}, false);
        const Run l = runProcess(lumoraStart, {}, false);
        const Run e = runProcess(lumoraStart, {u"--engine-first"_qs}, false);
        const Run g = runProcess(bare, {u"--share-gl"_qs}, false);
        if (!b.stamp("paint"))
            return failed(u"bare window"_qs, b);
        if (!l.stamp("paint"))
            return failed(u"Lumora start-up"_qs, l);
        if (!e.stamp("paint"))
            return failed(u"Lumora start-up, engine first"_qs, e);
        if (!g.stamp("paint"))
            return failed(u"bare window with shared OpenGL contexts"_qs, g);
        if (r == 0)
            continue;
        barePaint << b.msTo(*b.stamp("paint"));
        lumoraPaint << l.msTo(*l.stamp("paint"));
        eagerPaint << e.msTo(*e.stamp("paint"));
        sharedGlPaint << g.msTo(*g.stamp("paint"));
        for (const QByteArray step : {"main", "app", "window"}) {
            bareStep[step] << b.msTo(b.stamp(step).value_or(b.startNs));
            lumoraStep[step] << l.msTo(l.stamp(step).value_or(l.startNs));
        }
        // "paint <ns> children <n>"
        helpersAtPaint =
            qMax<int>(helpersAtPaint, l.fields("paint", QByteArray::number(*l.stamp("paint"))).value(1));
    }

    // 2. First lookup from a cold start, beside headless Chromium with a fresh profile.
    const auto chromiumRun = [&](bool sample) {
        QTemporaryDir profile;
        return runProcess(chromium,
            {u"--headless"_qs, u"--no-sandbox"_qs, u"--disable-gpu"_qs,
                u"--user-data-dir="_qs + profile.path(), u"--disable-background-networking"_qs,
                u"--disable-component-update"_qs, u"--no-first-run"_qs, u"--disable-sync"_qs,
                u"--dump-dom"_qs, pageUrl},
            sample);
    };
    QList<double> lumoraFirst, chromiumFirst;
    for (int r = 0; r <= runs; ++r) {
        const Run l = runProcess(lumoraLookups, {server.host(), u"1"_qs}, false);
        const Run c = chromiumRun(false);
        if (l.exitCode != 0 || !l.stamp("line"))
            return failed(u"Lumora first lookup"_qs, l);
        if (c.exitCode != 0 || !c.lines.join('\n').contains("数据来源"))
            return failed(u"headless Chromium"_qs, c);
        if (r == 0)
            continue;
        lumoraFirst << l.msTo(*l.stamp("line"));
        chromiumFirst << (c.endNs - c.startNs) / 1e6;
    }

    // 3 and 4. Memory for one page, both sampled the same way; then many lookups in one process.
    QList<double> chromiumPeakRss, chromiumPeakPss, chromiumHwm, lumoraPeakRss1, lumoraPeakPss1, lumoraHwm1;
    for (int r = 0; r < 3; ++r) {
        const Run c = chromiumRun(true);
        const Run l = runProcess(lumoraLookups, {server.host(), u"1"_qs}, true);
        if (c.exitCode != 0 || l.exitCode != 0)
            return failed(u"memory run"_qs, c.exitCode != 0 ? c : l);
        chromiumPeakRss << mib(c.peakRssKiB);
        chromiumPeakPss << mib(c.peakPssKiB);
        chromiumHwm << mib(c.hwmKiB());
        lumoraPeakRss1 << mib(l.peakRssKiB);
        lumoraPeakPss1 << mib(l.peakPssKiB);
        lumoraHwm1 << mib(l.hwmKiB());
    }
    const Run many =
        runProcess(lumoraLookups, {server.host(), QString::number(lookups), u"30"_qs}, true, 600000);
    if (many.exitCode != 0)
        return failed(u"Lumora lookups"_qs, many);
    const QList<double> later = many.values("lookup");
    const QList<double> fetches = many.values("fetch");
    const QList<qint64> after1 = many.fields("memory", "1");
    const QList<qint64> afterN = many.fields("memory", QByteArray::number(lookups));
    if (after1.size() < 4 || afterN.size() < 4)
        return failed(u"Lumora lookups (memory)"_qs, many);

    // The table.
    std::printf(
        "\n%d runs of each (after one warm-up run), medians; %d lookups in one process.\n", runs, lookups);
    row(u"measure"_qs, u"Lumora"_qs, u"reference"_qs, u"ratio"_qs, u"goal"_qs);
    std::printf("%s\n", QByteArray(120, '-').constData());
    const double paint = median(lumoraPaint), barePaintMs = median(barePaint);
    row(u"start-up to first paint"_qs, ms(paint), u"bare Qt window "_qs + ms(barePaintMs),
        QString::number(paint / barePaintMs, 'f', 2) + u"x"_qs,
        u"<= 1.3x: "_qs + verdict(paint <= 1.3 * barePaintMs));
    // Where the time goes: each step's share of the medians.
    double lumoraBefore = 0, bareBefore = 0;
    for (const auto &[step, label] :
        {std::pair{"main", "  loading, to main()"}, {"app", "  application object"},
            {"window", "  window built"}, {"paint", "  shown and painted"}}) {
        const double l = step == QByteArray("paint") ? paint : median(lumoraStep.value(step));
        const double b = step == QByteArray("paint") ? barePaintMs : median(bareStep.value(step));
        row(QString::fromLatin1(label), ms(l - lumoraBefore), u"bare Qt window "_qs + ms(b - bareBefore),
            QString::number((l - lumoraBefore) / (b - bareBefore), 'f', 2) + u"x"_qs, {});
        lumoraBefore = l;
        bareBefore = b;
    }
    row(u"  bare window, shared GL contexts"_qs, ms(median(sharedGlPaint)),
        u"bare Qt window "_qs + ms(barePaintMs),
        QString::number(median(sharedGlPaint) / barePaintMs, 'f', 2) + u"x"_qs, {});
    const double eager = median(eagerPaint);
    row(u"  same, engine started before show"_qs, ms(eager), u"engine after first paint "_qs + ms(paint),
        QString::number(eager / paint, 'f', 2) + u"x"_qs,
        u"engine must not delay the paint: "_qs + verdict(helpersAtPaint == 0));
    row(u"  engine helper processes at paint"_qs, QString::number(helpersAtPaint), {}, {}, {});
    const double first = median(lumoraFirst), chromiumMs = median(chromiumFirst);
    row(u"first lookup, process start to line"_qs, ms(first), u"headless Chromium "_qs + ms(chromiumMs),
        QString::number(first / chromiumMs, 'f', 2) + u"x"_qs, u"< 1x: "_qs + verdict(first < chromiumMs));
    const double lookupMs = median(later), fetchMs = median(fetches);
    row(u"later lookups, click to line (%1)"_qs.arg(later.size()), ms(lookupMs),
        u"plain HTTP fetch "_qs + ms(fetchMs), QString::number(lookupMs / fetchMs, 'f', 1) + u"x"_qs,
        u"overhead "_qs + ms(lookupMs - fetchMs));
    const double rss1 = mib(after1.at(0)), rssN = mib(afterN.at(0));
    const double pss1 = mib(after1.at(2)), pssN = mib(afterN.at(2));
    row(u"memory after 1 lookup, RSS (PSS)"_qs, u"%1 (%2) MiB"_qs.arg(rss1, 0, 'f', 0).arg(pss1, 0, 'f', 0),
        {}, {}, {});
    row(u"memory after %1 lookups, RSS (PSS)"_qs.arg(lookups),
        u"%1 (%2) MiB"_qs.arg(rssN, 0, 'f', 0).arg(pssN, 0, 'f', 0), u"after 1 lookup"_qs,
        u"%1%2 %"_qs.arg(rssN >= rss1 ? u"+"_qs : QString()).arg(100 * (rssN - rss1) / rss1, 0, 'f', 1),
        u"growth < 10 %: "_qs + verdict(rssN < 1.1 * rss1));
    const double lumoraPeak = median(lumoraPeakRss1), chromiumPeak = median(chromiumPeakRss);
    row(u"peak memory for one page, RSS sum"_qs, u"%1 MiB"_qs.arg(lumoraPeak, 0, 'f', 0),
        u"headless Chromium %1 MiB"_qs.arg(chromiumPeak, 0, 'f', 0),
        QString::number(lumoraPeak / chromiumPeak, 'f', 2) + u"x"_qs,
        u"<= Chromium: "_qs + verdict(lumoraPeak <= chromiumPeak));
    row(u"  same, PSS sum"_qs, u"%1 MiB"_qs.arg(median(lumoraPeakPss1), 0, 'f', 0),
        u"headless Chromium %1 MiB"_qs.arg(median(chromiumPeakPss), 0, 'f', 0),
        QString::number(median(lumoraPeakPss1) / median(chromiumPeakPss), 'f', 2) + u"x"_qs, {});
    row(u"  same, sum of per-process peaks"_qs, u"%1 MiB"_qs.arg(median(lumoraHwm1), 0, 'f', 0),
        u"headless Chromium %1 MiB"_qs.arg(median(chromiumHwm), 0, 'f', 0),
        QString::number(median(lumoraHwm1) / median(chromiumHwm), 'f', 2) + u"x"_qs, {});
    row(u"peak during %1 lookups, RSS sum"_qs.arg(lookups), u"%1 MiB"_qs.arg(mib(many.peakRssKiB), 0, 'f', 0),
        {}, {}, {});
    return 0;
}
