// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "BenchCommandLine.h"

#include "BenchClock.h"
#include "BenchFigures.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace BenchFigures;

namespace BenchCommandLine {

namespace {

// Times the command-line program and headless Chromium as child processes, from start to exit, and
// turns the times into table rows with verdicts. measure() works in rounds: each one runs five
// processes in turn through timed(), checks their status and output, and adds one time to each of
// five series. The same series decide whether another round is needed and give the final medians
// and ratios. The trust for the stations is not worked out there: the caller gets it from
// stationsTrust() first and passes it in with the address.
struct Timed
{
    double ms = 0;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// As from a terminal without a display.
QProcessEnvironment terminalEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Flags from the caller's shell would change how the engine runs, and so the figures.
    env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    return env;
}

// The stations' run, with the stand-in trusted as `stations` says. With the system's store, none
// of OpenSSL's variables a shell may carry: a user's run has none.
QProcessEnvironment stationsEnvironment(const StationsAddress &stations)
{
    QProcessEnvironment env = terminalEnvironment();
    if (stations.trust == StationsTrust::SystemStore) {
        env.remove(u"SSL_CERT_FILE"_s);
        env.remove(u"SSL_CERT_DIR"_s);
    } else {
        // Replaces a value inherited from the shell; SSL_CERT_DIR is left as it was in this case.
        env.insert(u"SSL_CERT_FILE"_s, stations.certificateFile);
    }
    return env;
}

// Runs a program to its end in an event loop (the page server answers from it); start to exit.
Timed timed(
    const QString &program, const QStringList &args, const QProcessEnvironment &env = terminalEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    QEventLoop loop;
    Timed result;
    // Set only by the finished handler, at the exit itself, so that reading the output afterwards
    // is not timed.
    qint64 endNs = 0;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        endNs = monotonicNs();
        loop.quit();
    });
    // A program that cannot be started never emits finished, so the loop has to be left from here.
    // After the other errors it goes on: a crash, for one, is followed by finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    // With the loop as its context the timer dies with this call, so a run that ended early leaves
    // no kill behind for a process that is gone. A run killed after the 120 s gets exit code -1
    // below, which measure() takes as a failure.
    QTimer::singleShot(120000, &loop, [&] { process.kill(); });
    // Taken before start(), so that creating the process counts as part of the run.
    const qint64 startNs = monotonicNs();
    process.start(program, args);
    loop.exec();
    process.waitForFinished(5000);
    // Nanoseconds to milliseconds: 1,500,000,000 ns give 1500 ms.
    result.ms = (endNs - startNs) / 1e6;
    // A crash or a kill has no exit code of its own; -1 keeps it from passing for 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

// Compares whole certificates, not names or subjects, and only the first one in the file counts.
// The result must agree with what a run will meet, as stationsEnvironment() takes SSL_CERT_FILE
// away on the strength of it.
StationsTrust stationsTrust(const QString &certificateFile)
{
    // Empty when the file is missing or holds no PEM certificate; there is then nothing to look
    // for in the store.
    const QList<QSslCertificate> wanted = QSslCertificate::fromPath(certificateFile, QSsl::Pem);
    if (wanted.isEmpty())
        return StationsTrust::CertificateFile;
    // OpenSSL looks an authority up by the hash of its subject, in a file named HHHHHHHH.N.
    static const QRegularExpression hashName(u"^[0-9a-f]{8}\\.[0-9]+$"_s);
    const QDir store(u"/etc/ssl/certs"_s);
    for (const QString &name : store.entryList(QDir::Files)) {
        // The name is tested first, so that only files named by hash are read and parsed:
        // "3f2a91bc.0" is, "ca-certificates.crt" is not.
        if (hashName.match(name).hasMatch() &&
            QSslCertificate::fromPath(store.filePath(name), QSsl::Pem).contains(wanted.first()))
            return StationsTrust::SystemStore;
    }
    return StationsTrust::CertificateFile;
}

// The text has to match what stationsEnvironment() does for the same value. measure() also prints
// it when the stations' run fails.
QString describe(StationsTrust trust)
{
    return trust == StationsTrust::SystemStore
        ? u"The stations' stand-in is trusted through the system's store (its certificate in "
          u"/etc/ssl/certs under its subject hash, as a public platform's authority is); the program "
          u"runs without SSL_CERT_FILE, as a user's does."_s
        : u"The stations' stand-in is trusted through SSL_CERT_FILE: the program also reads the system's "
          u"bundle, which a user's run does not (bench/run puts the stand-in in the system's store only in "
          u"a private mount namespace, which needs root)."_s;
}

// A failed run in any round, the warm-up included, ends the measurement with an empty list, and
// the times gathered so far are dropped.
QList<Row> measure(const QString &lumora, const QString &searchHost, const QString &pageUrl,
    const QString &chromium, const MeteoAddresses &meteo, const StationsAddress &stations, int runs,
    int maxRuns)
{
    const QStringList tenCities{u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s, u"杭州"_s, u"天津"_s, u"成都"_s,
        u"南京"_s, u"西安"_s, u"武汉"_s};
    // Upper limits for the ratio of the program's times to the reference's: 0.5 asks for half of
    // Chromium's time or less, 2 lets ten cities take twice as long as one.
    constexpr double OneCityGoal = 0.5, TenCitiesGoal = 2, SecondSourceGoal = 0.2, StationsGoal = 0.2;
    QList<double> one, ten, dumpDom, model, station;
    const QProcessEnvironment stationsRun = stationsEnvironment(stations);
    // One open goal is enough for another round, and that round runs all five programs, so the
    // series stay equally long.
    const auto undecided = [&] {
        return Verdict::judge(Verdict::ratio(one, dumpDom), OneCityGoal) == Verdict::Outcome::Undecided ||
            Verdict::judge(Verdict::ratio(ten, one), TenCitiesGoal) == Verdict::Outcome::Undecided ||
            Verdict::judge(Verdict::ratio(model, one), SecondSourceGoal) == Verdict::Outcome::Undecided ||
            Verdict::judge(Verdict::ratio(station, one), StationsGoal) == Verdict::Outcome::Undecided;
    };
    // With 9 runs and a cap of 27, rounds 0 to 9 always take place and round 0 is not kept, which
    // leaves 9 values. Rounds 10 to 27 follow only while a goal is undecided. The test on r comes
    // first, so the verdicts are not asked for before there are values.
    for (int r = 0; r <= runs || (r <= maxRuns && undecided()); ++r) {
        const Timed l = timed(lumora, {u"--search-host"_s, searchHost, u"北京"_s});
        // Made anew in each round and deleted at its end, so Chromium never finds a cache from the
        // round before.
        QTemporaryDir profile;
        // As in the first-lookup row: a fresh profile, nothing in the background.
        const Timed c = timed(chromium,
            {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--user-data-dir="_s + profile.path(),
                u"--disable-background-networking"_s, u"--disable-component-update"_s, u"--no-first-run"_s,
                u"--disable-sync"_s, u"--dump-dom"_s, pageUrl});
        const Timed t = timed(lumora, QStringList{u"--search-host"_s, searchHost} + tenCities);
        // The second source alone: no engine, two small JSON requests to a local Open-Meteo.
        const Timed m = timed(lumora,
            {u"--source=open-meteo"_s, u"--open-meteo-geocoding"_s, meteo.geocoding,
                u"--open-meteo-air-quality"_s, meteo.airQuality, u"北京"_s});
        // The stations alone: no engine, one feed of 2,000 stations over HTTPS from this machine.
        const Timed s = timed(
            lumora, {u"--source=stations"_s, u"--stations-feed"_s, stations.feed, u"北京"_s}, stationsRun);
        if (l.exitCode != 0 || !l.out.startsWith("北京")) {
            std::fprintf(
                stderr, "lumora 北京: status %d, %s%s\n", l.exitCode, l.out.constData(), l.err.constData());
            return {};
        }
        // A status of 0 does not show that the right page was loaded; this text from its answer
        // box does.
        if (c.exitCode != 0 || !c.out.contains("数据来源")) {
            std::fprintf(stderr, "headless Chromium: status %d\n", c.exitCode);
            return {};
        }
        // One line is expected for each city, so ten line ends.
        if (t.exitCode != 0 || t.out.count('\n') != tenCities.size()) {
            std::fprintf(stderr, "lumora, ten cities: status %d, %s%s\n", t.exitCode, t.out.constData(),
                t.err.constData());
            return {};
        }
        if (m.exitCode != 0 || !m.out.startsWith("北京")) {
            std::fprintf(stderr, "lumora --source=open-meteo 北京: status %d, %s%s\n", m.exitCode,
                m.out.constData(), m.err.constData());
            return {};
        }
        // Its line is the proof that the stand-in is trusted the way the table says.
        if (s.exitCode != 0 || !s.out.startsWith("北京")) {
            std::fprintf(stderr, "lumora --source=stations 北京: status %d, %s%s\n%s\n", s.exitCode,
                s.out.constData(), s.err.constData(), qPrintable(describe(stations.trust)));
            return {};
        }
        // Placed after the checks, so a broken setup shows in the warm-up round already.
        if (r == 0)
            continue;
        station << s.ms;
        model << m.ms;
        one << l.ms;
        dumpDom << c.ms;
        ten << t.ms;
    }
    // The medians only fill the cells. The ratio in a row comes from the whole series and need not
    // equal the quotient of the two medians shown.
    const double oneMs = median(one), chromiumMs = median(dumpDom), tenMs = median(ten),
                 modelMs = median(model), stationsMs = median(station);
    // Builds the goal's text twice: with the verdict for the table, and with the ratio for the
    // summary, where the verdict is printed on its own.
    const auto judged = [](const QString &what, const QString &programCell, const QString &referenceCell,
                            const QList<double> &program, const QList<double> &against, double limit) {
        const Verdict::Ratio r = Verdict::ratio(program, against);
        const Verdict::Outcome outcome = Verdict::judge(r, limit);
        const QString goal = u"<= %1x"_s.arg(limit);
        return Row{what, programCell, referenceCell, Verdict::text(r),
            goal + u": "_s + Verdict::name(outcome), goal + u", "_s + Verdict::text(r), outcome};
    };
    // The row of the stations must stay last, because the note on their trust is added to
    // rows.last().
    QList<Row> rows{
        judged(u"command line, one city, to exit"_s, ms(oneMs),
            u"chromium --headless --dump-dom "_s + ms(chromiumMs), one, dumpDom, OneCityGoal),
        judged(u"command line, ten cities, to exit"_s, ms(tenMs), u"one city "_s + ms(oneMs), ten, one,
            TenCitiesGoal),
        judged(u"lookup by the second source, to exit"_s, ms(modelMs),
            u"lumora 北京 through the search page "_s + ms(oneMs), model, one, SecondSourceGoal),
        judged(u"lookup by the stations, to exit"_s, ms(stationsMs),
            u"lumora 北京 through the search page "_s + ms(oneMs), station, one, StationsGoal),
    };
    // A figure of a run no user makes says so in the summary too.
    if (stations.trust == StationsTrust::CertificateFile)
        rows.last().figure += u", the stand-in trusted through SSL_CERT_FILE"_s;
    return rows;
}

} // namespace BenchCommandLine
