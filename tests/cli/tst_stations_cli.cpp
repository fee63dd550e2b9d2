// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "MeteoServer.h"
#include "PageServer.h"
#include "StationServer.h"

#include "ProgramRun.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Run = ProgramRun;

// Text that isn't one JSON object, two records for instance, fails to parse and gives an empty
// object, so the caller's comparisons fail on missing values. The newline after a single record is
// only JSON whitespace.
QJsonObject recordOf(const QString &line)
{
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

} // namespace

// The program from a terminal with the national stations: the real executable, without a
// display, against a search server, Open-Meteo and a stand-in of the platform of the test's own.
class TestStationsCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void stationsAlone();
    void afterARobotCheck_data();
    void afterARobotCheck();
    void aPageReadingAsksNoMore();
    void oneDownloadForFortyCities();

private:
    Run run(const QStringList &arguments);

    // The search and model servers live for the whole run, while the platform is replaced before
    // each test. Requests the search server has had are not cleared between tests, so
    // stationsAlone, which expects none, has to stay ahead of the tests that search.
    PageServer search;
    MeteoServer meteo;
    std::unique_ptr<StationServer> platform;
    QTemporaryDir tmp;
};

void TestStationsCli::initTestCase()
{
    QVERIFY(tmp.isValid());
    // Every city's search page is a robot check on the search site's verification host, but 读城's.
    search.handle(u"/s"_s, [](const PageServer::Request &request, QTcpSocket *socket) {
        // The query is the city followed by the six characters "空气质量指数", so "读城空气质量指数" leaves
        // "读城".
        const QString city = request.value(u"wd"_s).chopped(6);
        if (city == u"读城"_s) {
            PageServer::reply(socket, 200, "text/html; charset=utf-8",
                PageServer::html(u"<div>空气质量指数：42 优</div><p>数据来源：监测站</p>"_s));
            return;
        }
        // Names under .invalid never resolve, so following the redirect reaches no real site.
        PageServer::reply(socket, 302, "text/html", {},
            {{"Location", "http://wappass.baidu.invalid/static/captcha/tuxing.html?backurl=%2Fs"}});
    });
    meteo.set(u"北京"_s, MeteoServer::Answer::Reading);
}

void TestStationsCli::init()
{
    // Runs before each data row too: download counts start from nothing, and a row's Html answer
    // does not reach the next row.
    platform = std::make_unique<StationServer>();
}

// Needs the platform that init() makes. The test's own arguments follow the options that point the
// program at the local servers.
Run TestStationsCli::run(const QStringList &arguments)
{
    QProcess lumora;
    QProcessEnvironment env = ProgramRun::withoutDisplay(tmp.path());
    // With a proxy set, requests meant for the local servers could go to it instead. Variable
    // names are case-sensitive, so both spellings are removed.
    for (const QString &name : {u"https_proxy"_s, u"http_proxy"_s, u"all_proxy"_s, u"HTTPS_PROXY"_s,
             u"HTTP_PROXY"_s, u"ALL_PROXY"_s})
        env.remove(name);
    // The stand-in's certificate is trusted as a system's authority would be.
    env.insert(u"SSL_CERT_FILE"_s, StationServer::trustedCertificateFile());
    // Has to come before start(), as a running process keeps the environment it was started with.
    lumora.setProcessEnvironment(env);
    lumora.start(QString::fromLocal8Bit(LUMORA_EXECUTABLE),
        QStringList{u"--search-host"_s, search.host(), u"--open-meteo-geocoding"_s, meteo.geocoding(),
            u"--open-meteo-air-quality"_s, meteo.airQuality(), u"--stations-feed"_s, platform->feed()} +
            arguments);
    // The servers answer from this event loop while the program runs.
    return ProgramRun::toEnd(lumora);
}

void TestStationsCli::stationsAlone()
{
    const QString hour = platform->hour().toString(u"HH:mm"_s);
    const Run plain = run({u"--source"_s, u"stations"_s, u"北京"_s});
    QCOMPARE(plain.err, QString());
    QCOMPARE(plain.out,
        u"北京空气质量指数：110 轻度污染 首要污染物 PM2.5 PM2.5：70 PM10：80（国控站点 12 个均值，%1）\n"_s
            .arg(hour));
    QCOMPARE(plain.exitCode, 0);
    // No search page was asked for, and so no engine started.
    QCOMPARE(search.requestsFor(u"/s"_s).size(), 0);

    const Run json = run({u"--json"_s, u"--source"_s, u"stations"_s, u"北京"_s});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject record = recordOf(json.out);
    QCOMPARE(record.value(u"source"_s).toString(), u"stations"_s);
    QCOMPARE(record.value(u"stations"_s).toInt(), 12);
    QCOMPARE(record.value(u"aqi"_s).toInt(), 110);
    QCOMPARE(record.value(u"level"_s).toInt(), 3);
    QCOMPARE(record.value(u"scale"_s).toString(), u"HJ 633-2026"_s);
    QCOMPARE(record.value(u"primary_pollutant"_s).toString(), u"PM2.5"_s);
    QCOMPARE(record.value(u"message"_s).toString(),
        u"北京：110，3级 轻度（国控站点 12 个均值）。敏感人群减少体力消耗大的户外活动。"_s);
    // The offset is literal text in the format, not converted from the time, so hour() has to be
    // China's clock time already.
    QCOMPARE(
        record.value(u"observed"_s).toString(), platform->hour().toString(u"yyyy-MM-ddTHH:mm:ss+08:00"_s));
    QCOMPARE(record.value(u"pollutants"_s).toObject().value(u"PM2.5"_s).toDouble(), 70.0);
    // A missing key reads as undefined, for which isNull() is false. The record must therefore
    // carry both keys with an explicit null.
    QVERIFY(record.value(u"reasons"_s).isNull());
    QVERIFY(record.value(u"search_outcome"_s).isNull());
}

void TestStationsCli::afterARobotCheck_data()
{
    QTest::addColumn<bool>("platformReads");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("reasons"); // the sources that said why they gave none

    QTest::newRow("the stations read") << true << u"stations"_s << QStringList{u"search"_s};
    QTest::newRow("the platform sends a page: the model")
        << false << u"open-meteo"_s << QStringList{u"search"_s, u"stations"_s};
}

// No --source is given, so the program's default order of sources is what is tested: the search
// page first, then the stations, then the model.
void TestStationsCli::afterARobotCheck()
{
    QFETCH(bool, platformReads);
    QFETCH(QString, source);
    QFETCH(QStringList, reasons);
    // Set before the run, since the program asks the platform while run() waits.
    if (!platformReads)
        platform->setAnswer(StationServer::Answer::Html);

    const Run json = run({u"--json"_s, u"北京"_s});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject record = recordOf(json.out);
    QCOMPARE(record.value(u"source"_s).toString(), source);
    QCOMPARE(record.value(u"search_outcome"_s).toString(), u"blocked"_s);
    // keys() comes sorted, so each row's expected list must be in alphabetical order: search, then
    // stations.
    QCOMPARE(record.value(u"reasons"_s).toObject().keys(), reasons);
    QCOMPARE(record.value(u"reasons"_s).toObject().value(u"search"_s).toString(),
        u"搜索网站要求人机验证，没有给出北京的结果。"_s);
    if (platformReads) {
        QCOMPARE(record.value(u"message"_s).toString(),
            u"北京：110，3级 轻度（国控站点；搜索网站要求人机验证）。敏感人群减少体力消耗大的户外活动。"_s);
        QCOMPARE(record.value(u"stations"_s).toInt(), 12);
    } else {
        QCOMPARE(record.value(u"reasons"_s).toObject().value(u"stations"_s).toString(),
            u"国控站点平台的回答无法读取（平台返回了网页，不是数据）。"_s);
        QVERIFY(record.value(u"stations"_s).isNull());
    }
    // Both were asked at once after the page.
    QCOMPARE(platform->downloads(), 1);
}

// 读城 is the one city whose page holds a reading, 42, so the default sources stop there and the
// platform is never asked.
void TestStationsCli::aPageReadingAsksNoMore()
{
    const Run plain = run({u"读城"_s});
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(plain.out.startsWith(u"读城空气质量指数：42 优"_s));
    QCOMPARE(platform->downloads(), 0);
}

void TestStationsCli::oneDownloadForFortyCities()
{
    QStringList cities;
    // Ten rounds of four names give 40 arguments with repeats: entries 0, 4, 8 and so on are all
    // 北京. Repeated cities must each get their own line, in the order given.
    for (int i = 0; i < 10; ++i)
        cities << u"北京"_s << u"上海"_s << u"广州"_s << u"娄底"_s;
    const Run plain = run(QStringList{u"--source"_s, u"stations"_s} + cities);
    QCOMPARE(plain.err, QString());
    QCOMPARE(plain.exitCode, 0);
    // Without skipping empty parts, the final newline would add a 41st, empty line.
    const QStringList lines = plain.out.split(u'\n', Qt::SkipEmptyParts);
    // A wrong count ends the test here, which keeps cities[i] in range below.
    QCOMPARE(lines.size(), 40);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(cities[i] + u"空气质量指数："_s), qPrintable(lines[i]));
    QCOMPARE(platform->downloads(), 1);
}

// A core application supplies the event loop the servers answer from, and needs no display.
QTEST_GUILESS_MAIN(TestStationsCli)
#include "tst_stations_cli.moc"
