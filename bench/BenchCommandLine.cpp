// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "BenchCommandLine.h"

#include "BenchClock.h"
#include "BenchFigures.h"

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace BenchFigures;

namespace BenchCommandLine {

namespace {

struct Timed
{
    double ms = 0;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end in an event loop (the page server answers from it); start to exit.
Timed timed(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    // As from a terminal without a display.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    process.setProcessEnvironment(env);
    QEventLoop loop;
    Timed result;
    qint64 endNs = 0;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        endNs = monotonicNs();
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, [&] { process.kill(); });
    const qint64 startNs = monotonicNs();
    process.start(program, args);
    loop.exec();
    process.waitForFinished(5000);
    result.ms = (endNs - startNs) / 1e6;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

QList<Row> measure(const QString &lumora, const QString &searchHost, const QString &pageUrl,
    const QString &chromium, int runs)
{
    const QStringList tenCities{u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s, u"杭州"_s, u"天津"_s, u"成都"_s,
        u"南京"_s, u"西安"_s, u"武汉"_s};
    QList<double> one, ten, dumpDom;
    for (int r = 0; r <= runs; ++r) {
        const Timed l = timed(lumora, {u"--search-host"_s, searchHost, u"北京"_s});
        QTemporaryDir profile;
        // As in the first-lookup row: a fresh profile, nothing in the background.
        const Timed c = timed(chromium,
            {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--user-data-dir="_s + profile.path(),
                u"--disable-background-networking"_s, u"--disable-component-update"_s, u"--no-first-run"_s,
                u"--disable-sync"_s, u"--dump-dom"_s, pageUrl});
        const Timed t = timed(lumora, QStringList{u"--search-host"_s, searchHost} + tenCities);
        if (l.exitCode != 0 || !l.out.startsWith("北京")) {
            std::fprintf(
                stderr, "lumora 北京: status %d, %s%s\n", l.exitCode, l.out.constData(), l.err.constData());
            return {};
        }
        if (c.exitCode != 0 || !c.out.contains("数据来源")) {
            std::fprintf(stderr, "headless Chromium: status %d\n", c.exitCode);
            return {};
        }
        if (t.exitCode != 0 || t.out.count('\n') != tenCities.size()) {
            std::fprintf(stderr, "lumora, ten cities: status %d, %s%s\n", t.exitCode, t.out.constData(),
                t.err.constData());
            return {};
        }
        if (r == 0)
            continue;
        one << l.ms;
        dumpDom << c.ms;
        ten << t.ms;
    }
    const double oneMs = median(one), chromiumMs = median(dumpDom), tenMs = median(ten);
    const auto verdict = [](bool met) { return met ? u"met"_s : u"NOT MET"_s; };
    return {
        {u"command line, one city, to exit"_s, ms(oneMs),
            u"chromium --headless --dump-dom "_s + ms(chromiumMs), ratio(oneMs, chromiumMs),
            u"<= 0.5x: "_s + verdict(oneMs <= 0.5 * chromiumMs)},
        {u"command line, ten cities, to exit"_s, ms(tenMs), u"one city "_s + ms(oneMs), ratio(tenMs, oneMs),
            u"<= 2x: "_s + verdict(tenMs <= 2 * oneMs)},
    };
}

} // namespace BenchCommandLine
