// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "PageServer.h"
#include "PrivateBus.h"
#include "ProcessTree.h"
#include "ProgramRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// What the search page says of a city at one request: its index, or none.
constexpr int NoReading = -1;
constexpr int NeverAnswered = -2;

// The watch's rounds come this far apart (a pace the program takes from its tests alone).
constexpr int PaceMs = 2500;

QByteArray readingPage(const QString &city, int index)
{
    return PageServer::html(u"<h1>%1_PM2.5监测网</h1><div>空气质量指数： %2<br>\n首要污染物：PM2.5</div>"
                            u"<p>数据来源：监测站</p>"_s.arg(city)
                                .arg(index));
}

QStringList linesOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// `lumora --watch` as a panel's script or a terminal runs it: the real executable, without a
// display, on a bus of the test's own, looking cities up on a search server of the test's own.
class TestWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void usageErrors_data();
    void usageErrors();
    void roundsInOrder_data();
    void roundsInOrder();
    void failedRoundGoesOn();
    void endsOnSignal_data();
    void endsOnSignal();
    void notifiesCrossings();
    void noNotificationService();

private:
    // Starts the watch with its rounds PaceMs apart.
    void startWatch(const QStringList &arguments);
    // Waits until the watch has printed `count` lines on stdout.
    bool waitForLines(int count, int timeoutMs = 30000);
    QList<qint64> engineProcesses() const;
    QStringList lumoraFolders() const { return QDir(tmp.path()).entryList({u"lumora-*"_s}, QDir::Dirs); }

    PageServer server;
    QTemporaryDir tmp;
    // Each city's index at its first request, its second, …; the last one holds after.
    QHash<QString, QList<int>> answers;
    QHash<QString, int> asked;
    QList<QPointer<QTcpSocket>> held;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<QProcess> watch;
    QByteArray out;
};

void TestWatch::initTestCase()
{
    QVERIFY(tmp.isValid());
    // Engine processes the program leaves behind become this test's children, to be found.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    server.handle(u"/s"_s, [this](const PageServer::Request &request, QTcpSocket *socket) {
        const QString city = request.value(u"wd"_s).chopped(6); // without "空气质量指数"
        const QList<int> indices = answers.value(city, {100});
        const int index = indices.value(qMin(asked[city]++, indices.size() - 1));
        if (index == NeverAnswered) {
            held << socket;
            return;
        }
        PageServer::reply(socket, 200, "text/html; charset=utf-8",
            index == NoReading ? PageServer::html(u"<p>没有结果</p>"_s) : readingPage(city, index));
    });
}

void TestWatch::init()
{
    answers.clear();
    asked.clear();
    out.clear();
    bus = std::make_unique<PrivateBus>();
    QVERIFY(bus->start());
}

void TestWatch::cleanup()
{
    if (watch && watch->state() != QProcess::NotRunning) {
        ::kill(pid_t(watch->processId()), SIGTERM);
        if (!QTest::qWaitFor([&] { return watch->state() == QProcess::NotRunning; }, 20000))
            watch->kill();
        watch->waitForFinished();
    }
    watch.reset();
    for (const auto &socket : std::as_const(held))
        if (socket)
            socket->abort();
    held.clear();
    bus.reset();
    // Nothing a watch started outlives it.
    QTRY_VERIFY_WITH_TIMEOUT(engineProcesses().isEmpty(), 5000);
}

void TestWatch::startWatch(const QStringList &arguments)
{
    // As over ssh or from a panel, with a private temporary folder and the test's own bus.
    QProcessEnvironment env = ProgramRun::withoutDisplay(tmp.path());
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus->address());
    env.insert(u"LUMORA_WATCH_TEST_PACE_MS"_s, QString::number(PaceMs));
    watch = std::make_unique<QProcess>();
    watch->setProcessEnvironment(env);
    watch->start(QString::fromLocal8Bit(LUMORA_EXECUTABLE),
        QStringList{u"--watch"_s, u"--source=search"_s, u"--search-host"_s, server.host()} + arguments);
    QVERIFY(watch->waitForStarted());
}

bool TestWatch::waitForLines(int count, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            out += watch->readAllStandardOutput();
            return linesOf(out).size() >= count;
        },
        timeoutMs);
}

QList<qint64> TestWatch::engineProcesses() const
{
    return ProcessTree::engineProcesses(QCoreApplication::applicationPid());
}

void TestWatch::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("pace too short") << QStringList{u"--watch"_s, u"--every"_s, u"9"_s, u"北京"_s}
                                    << u"lumora: --every 的值“9”不是 10 到 1440 之间的分钟数"_s;
    QTest::newRow("pace too long") << QStringList{u"--watch"_s, u"--every=1441"_s, u"北京"_s}
                                   << u"lumora: --every 的值“1441”不是 10 到 1440 之间的分钟数"_s;
    QTest::newRow("pace not a number") << QStringList{u"--watch"_s, u"--every"_s, u"0.5"_s, u"北京"_s}
                                       << u"lumora: --every 的值“0.5”不是 10 到 1440 之间的分钟数"_s;
    QTest::newRow("level 0") << QStringList{u"--watch"_s, u"--notify"_s, u"0"_s, u"北京"_s}
                             << u"lumora: --notify 的值“0”不是 1 到 6 之间的级别"_s;
    QTest::newRow("level 7") << QStringList{u"--watch"_s, u"--notify=7"_s, u"北京"_s}
                             << u"lumora: --notify 的值“7”不是 1 到 6 之间的级别"_s;
    QTest::newRow("a pace without a watch") << QStringList{u"--every"_s, u"10"_s, u"北京"_s}
                                            << u"lumora: --every 要与 --watch 或 --tray 一起用"_s;
    QTest::newRow("a watch without a city")
        << QStringList{u"--watch"_s} << u"lumora: --watch 要与城市名称一起用"_s;
}

void TestWatch::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QProcess lumora;
    lumora.start(QString::fromLocal8Bit(LUMORA_EXECUTABLE), arguments);
    QVERIFY(lumora.waitForFinished(10000));
    QCOMPARE(lumora.exitCode(), 2);
    QCOMPARE(lumora.readAllStandardOutput(), QByteArray());
    QCOMPARE(linesOf(lumora.readAllStandardError()).value(0), error);
}

void TestWatch::roundsInOrder_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("lines") << false;
    QTest::newRow("json records") << true;
}

// Two rounds of two cities: each round's lines in the order given, each city's reading of that
// round, and between the rounds the watch alone, with no engine process.
void TestWatch::roundsInOrder()
{
    QFETCH(bool, json);
    answers = {{u"南京"_s, {61, 162}}, {u"厦门"_s, {37, 48}}};
    startWatch(json ? QStringList{u"--json"_s, u"南京"_s, u"厦门"_s} : QStringList{u"南京"_s, u"厦门"_s});
    QVERIFY(waitForLines(2));
    const qint64 watchPid = watch->processId();
    // Until the second round prints, at some moment the watch is alone: a Qt Core program that
    // has not even Qt Gui mapped.
    bool aloneBetweenRounds = false;
    QByteArray mapped; // the watch's maps then
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (!aloneBetweenRounds && ProcessTree::members(watchPid) == QList<qint64>{watchPid} &&
                engineProcesses().isEmpty()) {
                aloneBetweenRounds = true;
                QFile maps(u"/proc/%1/maps"_s.arg(watchPid));
                if (maps.open(QIODevice::ReadOnly))
                    mapped = maps.readAll();
            }
            out += watch->readAllStandardOutput();
            return linesOf(out).size() >= 4;
        },
        30000));
    QVERIFY(aloneBetweenRounds);
    QVERIFY(mapped.contains("libQt6Core"));
    QVERIFY(!mapped.contains("libQt6Gui"));
    QCOMPARE(watch->state(), QProcess::Running);
    const QStringList lines = linesOf(out).mid(0, 4);
    if (!json) {
        QCOMPARE(lines,
            (QStringList{u"南京空气质量指数： 61 首要污染物：PM2.5"_s,
                u"厦门空气质量指数： 37 首要污染物：PM2.5"_s, u"南京空气质量指数： 162 首要污染物：PM2.5"_s,
                u"厦门空气质量指数： 48 首要污染物：PM2.5"_s}));
        QCOMPARE(watch->readAllStandardError(), QByteArray());
        return;
    }
    const QList<std::pair<QString, int>> expected{
        {u"南京"_s, 61}, {u"厦门"_s, 37}, {u"南京"_s, 162}, {u"厦门"_s, 48}};
    QDateTime firstNext;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject record = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        QCOMPARE(record.value(u"city"_s).toString(), expected[i].first);
        QCOMPARE(record.value(u"aqi"_s).toInt(), expected[i].second);
        QCOMPARE(record.value(u"outcome"_s).toString(), u"reading"_s);
        QCOMPARE(record.value(u"round"_s).toInt(), int(i / 2 + 1));
        // The next round's time, China's, to the second.
        const QString nextText = record.value(u"next"_s).toString();
        QVERIFY2(nextText.endsWith(u"+08:00"_s), qPrintable(nextText));
        const QDateTime next = QDateTime::fromString(nextText, Qt::ISODate);
        QVERIFY(next.isValid());
        if (i == 0)
            firstNext = next;
        if (i == 2)
            QVERIFY(next >= firstNext.addMSecs(PaceMs - 1000));
    }
}

// The first round finds no reading and the second is never answered: each says why on stderr,
// and the watch goes on to a round that reads.
void TestWatch::failedRoundGoesOn()
{
    answers = {{u"无锡"_s, {NoReading, 88}}};
    startWatch({u"无锡"_s});
    QByteArray err;
    QVERIFY(QTest::qWaitFor(
        [&] {
            err += watch->readAllStandardError();
            return err.contains("\n");
        },
        30000));
    QCOMPARE(linesOf(err).value(0), u"lumora: 无锡: 没有在搜索结果中找到无锡的空气质量指数。"_s);
    QVERIFY(waitForLines(1));
    QCOMPARE(linesOf(out).value(0), u"无锡空气质量指数： 88 首要污染物：PM2.5"_s);
    QCOMPARE(watch->state(), QProcess::Running);
}

void TestWatch::endsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("duringRound");
    QTest::newRow("SIGTERM while a page loads") << int(SIGTERM) << true;
    QTest::newRow("Ctrl+C between rounds") << int(SIGINT) << false;
}

// The worst moment for a signal is a round with a page still loading: its engine, its renderer
// and its temporary folder are all there. They all go, and the status says which signal.
void TestWatch::endsOnSignal()
{
    QFETCH(int, signal);
    QFETCH(bool, duringRound);
    answers = {{u"卡城"_s, {NeverAnswered}}, {u"太原"_s, {70}}};
    startWatch(duringRound ? QStringList{u"太原"_s, u"卡城"_s} : QStringList{u"太原"_s});
    if (duringRound) {
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 30000);
        QVERIFY(waitForLines(1));
        QVERIFY(!engineProcesses().isEmpty());
        QVERIFY(!lumoraFolders().isEmpty());
    } else {
        QVERIFY(waitForLines(1));
        const qint64 watchPid = watch->processId();
        QTRY_COMPARE_WITH_TIMEOUT(ProcessTree::members(watchPid), QList<qint64>{watchPid}, 10000);
    }
    ::kill(pid_t(watch->processId()), signal);
    QTRY_VERIFY_WITH_TIMEOUT(watch->state() == QProcess::NotRunning, 20000);
    QCOMPARE(watch->exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch->exitCode(), 128 + signal);
    QCOMPARE(watch->readAllStandardError(), QByteArray());
    QVERIFY(lumoraFolders().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(engineProcesses().isEmpty(), 5000);
}

// Notify calls as the notification service had them, each one's arguments.
void TestWatch::notifiesCrossings()
{
    QVERIFY(bus->startNotificationService());
    // 北京 rises to 4级 at the first round, stays above, falls to 2级; 上海 stays below; 广州
    // starts at 5级.
    answers = {{u"北京"_s, {186, 199, 95, 97}}, {u"上海"_s, {60}}, {u"广州"_s, {250, 250, 250, 250}}};
    startWatch({u"--notify"_s, u"4"_s, u"北京"_s, u"上海"_s, u"广州"_s});
    QVERIFY(waitForLines(12, 60000));
    QCOMPARE(watch->readAllStandardError(), QByteArray());
    QList<PrivateBus::Call> calls;
    for (const PrivateBus::Call &call : bus->notificationCalls())
        if (call.method == u"Notify"_s)
            calls.append(call);
    QCOMPARE(calls.size(), 3);
    struct Expected
    {
        QString summary;
        QString adviceStart;
        uchar urgency;
        uint replaces; // the template numbers its new notifications from 1
    };
    const QList<Expected> expected{
        {u"北京空气：186，4级 中度污染"_s, u"对敏感人群影响较大。\n来源：搜索页面 "_s, 1, 0},
        {u"广州空气：250，5级 重度污染"_s, u"所有人应适当减少室外活动。\n来源：搜索页面 "_s, 2, 0},
        {u"北京空气好转：95，2级 良"_s, u"可以正常进行室外活动。\n来源：搜索页面 "_s, 1, 1},
    };
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QVariantList &arguments = calls[i].arguments;
        QCOMPARE(arguments.size(), 8);
        QCOMPARE(arguments[0].toString(), u"Lumora"_s);
        QCOMPARE(arguments[2].toString(), u"lumora"_s);
        QCOMPARE(arguments[3].toString(), expected[i].summary);
        const QString body = arguments[4].toString();
        QVERIFY2(body.startsWith(expected[i].adviceStart), qPrintable(body));
        QVERIFY2(body.contains(server.host()), qPrintable(body));
        const QVariantMap hints = arguments[6].toMap();
        QCOMPARE(hints.value(u"urgency"_s).value<uchar>(), expected[i].urgency);
        // The menu entry's name, which desktops look the program's notifications up by.
        QCOMPARE(hints.value(u"desktop-entry"_s).toString(), u"com.example.lumora"_s);
        QCOMPARE(arguments[7].toInt(), -1);
        QCOMPARE(arguments[1].toUInt(), expected[i].replaces);
    }
}

// With no notification service on the bus the watch says so once and goes on watching.
void TestWatch::noNotificationService()
{
    answers = {{u"北京"_s, {186, 95, 186}}};
    startWatch({u"--notify"_s, u"4"_s, u"北京"_s});
    QVERIFY(waitForLines(3, 60000));
    QCOMPARE(watch->state(), QProcess::Running);
    const QStringList err = linesOf(watch->readAllStandardError());
    QCOMPARE(err.size(), 1);
    QVERIFY2(err[0].startsWith(u"lumora: 不能发桌面通知"_s), qPrintable(err[0]));
    QVERIFY2(err[0].contains(u"org.freedesktop.Notifications"_s), qPrintable(err[0]));
}

QTEST_GUILESS_MAIN(TestWatch)
#include "tst_watch.moc"
