// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "MeteoServer.h"
#include "PageServer.h"
#include "ProcessTree.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// The search page for a city: its reading, with line breaks inside the passage as search pages
// have them. Each city gets its own index, so a line can only be its own.
QByteArray readingPage(const QString &city, int index)
{
    return PageServer::html(u"<h1>%1_PM2.5监测网</h1><div>空气质量指数： %2<br>\n首要污染物：PM2.5</div>"
                            u"<p>数据来源：监测站</p>"_s.arg(city)
                                .arg(index));
}

int indexOf(const QString &city)
{
    return 20 + int(qHash(city) % 250);
}

// PM2.5 for the 48 hours around now: 优 (50), then 中度 (172) up to the hour now, a forecast of
// 轻度 (137) that clears to 优 again.
QList<std::optional<double>> worsensThenClears()
{
    QList<std::optional<double>> pm25;
    for (const double value : {35.0, 130.0, 100.0, 35.0})
        pm25 += QList<std::optional<double>>(12, value);
    return pm25;
}

// A command line for `sh -c`, each word quoted.
QString shellWords(const QStringList &words)
{
    QStringList quoted;
    for (const QString &word : words)
        quoted << u"'"_s + QString(word).replace(u"'"_s, u"'\\''"_s) + u"'"_s;
    return quoted.join(u' ');
}

// A pattern for exactly this text.
QString exact(const QString &text)
{
    return QRegularExpression::escape(text);
}

const QString ClosedStationsFeed = u"https://127.0.0.1:9/HourChangesPublish/GetAllAQIPublishLive"_s;
// What the stations say, asked beside Open-Meteo, before its own reason (a pattern).
const QString StationsRefused = u"无法连接国控站点平台（服务器 127\\.0\\.0\\.1:9 拒绝了连接）。 "_s;

using Run = ProgramRun;

} // namespace

// The program run from a shell, a script or cron: the real executable, without a display,
// looking cities up on a search server of the test's own on 127.0.0.1.
Q_DECLARE_METATYPE(MeteoServer::Answer)

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void commandLines_data();
    void commandLines();
    void helpColumns();
    void jsonRecords();
    void secondSource_data();
    void secondSource();
    void manyEndWithoutAReading();
    void trend_data();
    void trend();
    void jsonTrend();
    void writeErrors_data();
    void writeErrors();
    void partMissing_data();
    void partMissing();
    void tenCitiesInOrder();
    void interruptedLookup_data();
    void interruptedLookup();

private:
    QProcessEnvironment environment() const;
    Run run(const QStringList &arguments, const QString &program = QString::fromLocal8Bit(LUMORA_EXECUTABLE));
    QStringList lumoraFolders() const { return QDir(tmp.path()).entryList({u"lumora-*"_s}, QDir::Dirs); }
    QList<qint64> engineProcesses() const;

    PageServer server;
    QTemporaryDir tmp;
    // Cities whose page comes late, and how late.
    QHash<QString, int> delayMs;
    // Requests answered / still held, for the number of pages loading at once.
    int open = 0;
    int mostOpen = 0;
    QList<QPointer<QTcpSocket>> held;
};

void TestCli::initTestCase()
{
    QVERIFY(tmp.isValid());
    // Engine processes the program leaves behind become this test's children, to be found.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    server.handle(u"/s"_s, [this](const PageServer::Request &request, QTcpSocket *socket) {
        const QString city = request.value(u"wd"_s).chopped(6); // without "空气质量指数"
        QByteArray page;
        int status = 200;
        if (city.startsWith(u"无"_s)) {
            page = PageServer::html(u"<p>%1 的搜索结果里没有读数。</p>"_s.arg(city));
        } else if (city.startsWith(u"错"_s)) {
            status = 503;
            page = PageServer::html(u"<p>服务不可用</p>"_s);
        } else if (city.startsWith(u"验"_s)) {
            // A robot check on the search site's verification host.
            PageServer::reply(socket, 302, "text/html", {},
                {{"Location", "http://wappass.baidu.invalid/static/captcha/tuxing.html?backurl=%2Fs"}});
            return;
        } else if (city.startsWith(u"控"_s)) {
            // Text that would retitle a terminal and clear its screen.
            page = readingPage(city, 42).replace("首要污染物", "\x1b]0;hacked\x07\x1b[2J\x7f\xc2\x9b");
        } else if (city.startsWith(u"暂"_s)) {
            // The passage is there, its figure is not.
            page = PageServer::html(u"<div>空气质量指数：暂无</div><p>数据来源：监测站</p>"_s);
        } else if (city.startsWith(u"卡"_s)) {
            held << socket; // never answered
            return;
        } else {
            page = readingPage(city, indexOf(city));
        }
        mostOpen = qMax(mostOpen, ++open);
        QPointer<QTcpSocket> s(socket);
        QTimer::singleShot(delayMs.value(city), this, [this, s, status, page] {
            --open;
            if (s)
                PageServer::reply(s, status, "text/html; charset=utf-8", page);
        });
    });
}

QProcessEnvironment TestCli::environment() const
{
    // As from cron or over ssh, with a private temporary folder.
    return ProgramRun::withoutDisplay(tmp.path());
}

Run TestCli::run(const QStringList &arguments, const QString &program)
{
    QProcess lumora;
    lumora.setProcessEnvironment(environment());
    // The search page alone, unless a test names the sources: a lookup never reaches the internet.
    const bool namesSources = !arguments.filter(QRegularExpression(u"^--source\\b"_s)).isEmpty();
    // The national stations, where a run asks them, at a closed port of this machine.
    const QStringList stations{u"--stations-feed"_s, ClosedStationsFeed};
    lumora.start(
        program, stations + (namesSources ? arguments : QStringList{u"--source=search"_s} + arguments));
    // The servers answer from this event loop while the program runs.
    return ProgramRun::toEnd(lumora);
}

QList<qint64> TestCli::engineProcesses() const
{
    return ProcessTree::engineProcesses(QCoreApplication::applicationPid());
}

void TestCli::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Whole stdout and stderr, as patterns; {host} stands for the server.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString usage = u"用法：lumora \\[--json\\] \\[--trend\\] \\[--source 来源\\] .*lumora --help\\n"_s;
    QTest::newRow("help")
        << QStringList{u"--help"_s} << 0
        << u"用法：lumora \\[选项\\]\\n(.*\\n)*  -h, --help .*\\n(.*\\n)*.*--search-host .*\\n(.*\\n)*"_s
        << QString();
    QTest::newRow("one city") << QStringList{u"--search-host"_s, u"{host}"_s, u"北京"_s} << 0
                              << u"北京空气质量指数： %1 首要污染物：PM2.5\\n"_s.arg(indexOf(u"北京"_s))
                              << QString();
    // The name is cleaned as in the window; the city without a reading goes to stderr alone.
    QTest::newRow("three, one without a reading")
        << QStringList{u"--search-host"_s, u"{host}"_s, u" 上海 "_s, u"无锡"_s, u"西\t 安"_s} << 1
        << u"上海空气质量指数： %1 首要污染物：PM2.5\\n西 安空气质量指数： %2 首要污染物：PM2.5\\n"_s
               .arg(indexOf(u"上海"_s))
               .arg(indexOf(u"西 安"_s))
        << u"lumora: 无锡: 没有在搜索结果中找到无锡的空气质量指数。\\n"_s;
    QTest::newRow("control characters")
        << QStringList{u"--search-host"_s, u"{host}"_s, u"控城"_s} << 0
        << u"控城空气质量指数： 42  ]0;hacked  \\[2J  ：PM2.5\\n"_s << QString();
    QTest::newRow("HTTP error") << QStringList{u"--search-host={host}"_s, u"错城"_s} << 1 << QString()
                                << u"lumora: 错城: 搜索网站返回错误 503，没有给出错城的结果。\\n"_s;
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s, u"北京"_s} << 2 << QString()
                                    << u"lumora: 未知选项 --bogus\\n"_s + usage;
    // A usage error is one line, then the usage hint, with status 2 (every usage error and its
    // words: tst_command_line). A city that begins with "-", written after --, is looked up.
    QTest::newRow("-- -北京") << QStringList{u"--search-host"_s, u"{host}"_s, u"--"_s, u"-北京"_s} << 0
                              << u"-北京空气质量指数： %1 首要污染物：PM2.5\\n"_s.arg(indexOf(u"-北京"_s))
                              << QString();
    // An IPv6 host is named as it is written, its port apart: here a port on ::1 that nothing
    // listens on.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHostIPv6));
    const QString closed6 = u"[::1]:%1"_s.arg(probe.serverPort());
    probe.close();
    QTest::newRow("IPv6 host in a message")
        << QStringList{u"--search-host"_s, closed6, u"北京"_s} << 1 << QString()
        << exact(u"lumora: 北京: 搜索网站 %1 拒绝了连接。\n"_s.arg(closed6));
    // Characters as a person counts them: an emoji is one, though it takes two UTF-16 units.
    const QString smile = u"\U0001F600"_s;
    QTest::newRow("33 emoji, within the cap")
        << QStringList{u"--search-host"_s, u"{host}"_s, smile.repeated(33)} << 0
        << exact(u"%1空气质量指数： %2 首要污染物：PM2.5\n"_s.arg(smile.repeated(33))
                     .arg(indexOf(smile.repeated(33))))
        << QString();
    // No city and no display: one line that says so, and nothing from Qt.
    QTest::newRow("no display, no city")
        << QStringList{} << 1 << QString()
        << exact(
               u"lumora: 没有可以打开窗口的显示器（未设置 DISPLAY 或 WAYLAND_DISPLAY）；在终端查询城市请用 lumora 北京\n"_s);
}

void TestCli::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    arguments.replaceInStrings(u"{host}"_s, server.host());
    const Run result = run(arguments);
    QVERIFY2(QRegularExpression(u"\\A(?:"_s + out + u")\\z"_s).match(result.out).hasMatch(),
        qPrintable(result.out));
    // Nothing but the program's own lines: no notes of Qt's or the engine's.
    QVERIFY2(QRegularExpression(u"\\A(?:"_s + err + u")\\z"_s).match(result.err).hasMatch(),
        qPrintable(result.err));
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY(lumoraFolders().isEmpty());
}

void TestCli::helpColumns()
{
    // Every option's description starts in one column, as a terminal draws it: wide (CJK)
    // characters take two columns there.
    const Run result = run({u"--help"_s});
    QCOMPARE(result.exitCode, 0);
    const auto columns = [](QStringView text) {
        qsizetype width = 0;
        for (const char32_t c : text.toUcs4())
            width += (c >= 0x1100 &&
                         (c <= 0x115f || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
                             (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
                             (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6)))
                ? 2
                : 1;
        return width;
    };
    static const QRegularExpression option(u"^(  (?:-\\w, |    )--\\S+(?: \\S+)? {2,})\\S"_s);
    static const QRegularExpression continued(u"^( {10,})\\S"_s);
    QSet<qsizetype> starts;
    int options = 0;
    for (const QString &line : result.out.split(u'\n')) {
        if (const QRegularExpressionMatch m = option.match(line); m.hasMatch()) {
            ++options;
            starts.insert(columns(m.captured(1)));
        } else if (const QRegularExpressionMatch c = continued.match(line); c.hasMatch()) {
            starts.insert(columns(c.captured(1)));
        }
    }
    QVERIFY(options >= 5);
    QCOMPARE(starts.size(), 1);
}

void TestCli::jsonRecords()
{
    const Run result = run({u"--json"_s, u"--search-host"_s, server.host(), u"成都"_s, u"无城"_s, u"错城"_s});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QString());
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QList<QJsonObject> records;
    for (const QString &line : lines) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        QVERIFY2(document.isObject(), qPrintable(error.errorString() + u": "_s + line));
        records << document.object();
    }

    const int index = indexOf(u"成都"_s);
    const QJsonObject reading = records.at(0);
    QCOMPARE(reading.value(u"city"_s).toString(), u"成都"_s);
    QCOMPARE(reading.value(u"line"_s).toString(), u"成都空气质量指数： %1 首要污染物：PM2.5"_s.arg(index));
    QCOMPARE(reading.value(u"aqi"_s).toInteger(), index);
    const int level = index <= 50 ? 1
        : index <= 100            ? 2
        : index <= 150            ? 3
        : index <= 200            ? 4
        : index <= 300            ? 5
                                  : 6;
    QCOMPARE(reading.value(u"level"_s).toInt(), level);
    QVERIFY(!reading.value(u"level_name"_s).toString().isEmpty());
    QVERIFY(!reading.value(u"advice"_s).toString().isEmpty());
    QCOMPARE(reading.value(u"outcome"_s).toString(), u"reading"_s);
    // A search page's reading: China's scale, no hour or figures of its own.
    QCOMPARE(reading.value(u"source"_s).toString(), u"search"_s);
    QCOMPARE(reading.value(u"scale"_s).toString(), u"HJ 633-2026"_s);
    for (const QString &field :
        {u"observed"_s, u"primary_pollutant"_s, u"pollutants"_s, u"search_outcome"_s, u"second_source"_s})
        QVERIFY2(reading.value(field).isNull(), qPrintable(field));
    QVERIFY2(reading.value(u"message"_s).toString().startsWith(u"成都：%1，%2级 "_s.arg(index).arg(level)),
        qPrintable(reading.value(u"message"_s).toString()));

    const struct
    {
        QString city;
        QString outcome;
        QString message;
    } failures[] = {
        {u"无城"_s, u"no-reading"_s, u"没有在搜索结果中找到无城的空气质量指数。"_s},
        {u"错城"_s, u"http-error"_s, u"搜索网站返回错误 503，没有给出错城的结果。"_s},
    };
    for (int i = 0; i < 2; ++i) {
        const QJsonObject record = records.at(i + 1);
        QCOMPARE(record.value(u"city"_s).toString(), failures[i].city);
        for (const QString &field : {u"line"_s, u"aqi"_s, u"level"_s, u"level_name"_s, u"advice"_s})
            QVERIFY2(record.value(field).isNull(), qPrintable(field));
        QCOMPARE(record.value(u"outcome"_s).toString(), failures[i].outcome);
        QCOMPARE(record.value(u"message"_s).toString(), failures[i].message);
    }
}

void TestCli::secondSource_data()
{
    QTest::addColumn<QString>("city"); // 无…: a page without a reading; 错…: HTTP 503; else a reading
    QTest::addColumn<MeteoServer::Answer>("answer");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("source"); // empty: null
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("searchOutcome"); // empty: null
    QTest::addColumn<QString>("secondSource"); // a pattern; empty: null

    using A = MeteoServer::Answer;
    const QString modelReading = u"%1：80，2级 良（模型估算；%2）。可以正常进行室外活动。"_s;
    QTest::newRow("no reading on the page, one from Open-Meteo")
        << u"无锡"_s << A::Reading << u"reading"_s << u"open-meteo"_s
        << modelReading.arg(u"无锡"_s, u"搜索结果中没有读数"_s) << u"no-reading"_s << QString();
    QTest::newRow("HTTP error, a reading from Open-Meteo")
        << u"错城"_s << A::Reading << u"reading"_s << u"open-meteo"_s
        << modelReading.arg(u"错城"_s, u"搜索网站返回错误 503"_s) << u"http-error"_s << QString();
    QTest::newRow("robot check, a reading from Open-Meteo")
        << u"验城"_s << A::Reading << u"reading"_s << u"open-meteo"_s
        << modelReading.arg(u"验城"_s, u"搜索网站要求人机验证"_s) << u"blocked"_s << QString();
    QTest::newRow("robot check, none from Open-Meteo")
        << u"验城"_s << A::NoSuchPlace << u"blocked"_s << QString()
        << u"搜索网站要求人机验证，没有给出验城的结果。"_s << QString() << u"Open-Meteo 没有找到“验城”。"_s;
    // A passage without a figure is no reading: Open-Meteo is asked, and without its reading the
    // city is unread.
    QTest::newRow("暂无 on the page, a reading from Open-Meteo")
        << u"暂城"_s << A::Reading << u"reading"_s << u"open-meteo"_s
        << modelReading.arg(u"暂城"_s, u"搜索结果中的指数没有数值"_s) << u"no-figure"_s << QString();
    QTest::newRow("暂无 on the page, none from Open-Meteo")
        << u"暂城"_s << A::NoSuchPlace << u"no-figure"_s << u"search"_s
        << u"搜索结果中暂城的空气质量指数没有数值。"_s << QString() << u"Open-Meteo 没有找到“暂城”。"_s;
    QTest::newRow("a reading on the page: Open-Meteo not asked")
        << u"成都"_s << A::Reading << u"reading"_s << u"search"_s << QString() << QString() << QString();
    const QString none = u"没有在搜索结果中找到无城的空气质量指数。"_s;
    QTest::newRow("no such place") << u"无城"_s << A::NoSuchPlace << u"no-reading"_s << QString() << none
                                   << QString() << u"Open-Meteo 没有找到“无城”。"_s;
    QTest::newRow("error JSON") << u"无城"_s << A::ErrorJson << u"no-reading"_s << QString() << none
                                << QString()
                                << u"Open-Meteo 返回错误 400：.*Cannot initialize WeatherVariable.*"_s;
    QTest::newRow("HTML with 200") << u"无城"_s << A::Html << u"no-reading"_s << QString() << none
                                   << QString() << u"Open-Meteo 的空气质量回答无法读取.*"_s;
    QTest::newRow("malformed JSON") << u"无城"_s << A::Malformed << u"no-reading"_s << QString() << none
                                    << QString() << u"Open-Meteo 的空气质量回答无法读取.*"_s;
    QTest::newRow("null values") << u"无城"_s << A::NullValues << u"no-reading"_s << QString() << none
                                 << QString() << u"Open-Meteo 的空气质量回答无法读取.*"_s;
    QTest::newRow("never answers") << u"无城"_s << A::Never << u"no-reading"_s << QString() << none
                                   << QString() << u"Open-Meteo 没有在 5 秒内回答。"_s;
}

void TestCli::secondSource()
{
    QFETCH(QString, city);
    QFETCH(MeteoServer::Answer, answer);
    QFETCH(QString, outcome);
    QFETCH(QString, source);
    QFETCH(QString, message);
    QFETCH(QString, searchOutcome);
    QFETCH(QString, secondSource);

    MeteoServer meteo;
    meteo.set(city, answer);
    const Run result =
        run({u"--json"_s, u"--source=auto"_s, u"--search-host"_s, server.host(), u"--open-meteo-geocoding"_s,
            meteo.geocoding(), u"--open-meteo-air-quality"_s, meteo.airQuality(), city});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, outcome == u"reading"_s ? 0 : 1);
    const QJsonObject record = QJsonDocument::fromJson(result.out.toUtf8()).object();
    QCOMPARE(record.value(u"city"_s).toString(), city);
    QCOMPARE(record.value(u"outcome"_s).toString(), outcome);
    const auto stringOrNull = [&](const QString &key) {
        return record.value(key).isNull() ? QString() : record.value(key).toString(u"(not a string)"_s);
    };
    QCOMPARE(stringOrNull(u"source"_s), source);
    if (!message.isEmpty())
        QCOMPARE(record.value(u"message"_s).toString(), message);
    QCOMPARE(stringOrNull(u"search_outcome"_s), searchOutcome);
    const QString second = stringOrNull(u"second_source"_s);
    QVERIFY2(secondSource.isEmpty()
            ? second.isEmpty()
            : QRegularExpression(u"\\A"_s + StationsRefused + u"(?:"_s + secondSource + u")\\z"_s)
                  .match(second)
                  .hasMatch(),
        qPrintable(second));
    if (outcome != u"reading"_s && answer == MeteoServer::Answer::NoSuchPlace) {
        // Said in one line on stderr: the search page's sentence, then the second source's.
        const Run plain =
            run({u"--source=auto"_s, u"--search-host"_s, server.host(), u"--open-meteo-geocoding"_s,
                meteo.geocoding(), u"--open-meteo-air-quality"_s, meteo.airQuality(), city});
        QCOMPARE(plain.exitCode, 1);
        QCOMPARE(plain.out, QString());
        QVERIFY2(QRegularExpression(u"\\Alumora: %1: %2%3%4\\n\\z"_s.arg(
                                        city, exact(message), StationsRefused, secondSource))
                     .match(plain.err)
                     .hasMatch(),
            qPrintable(plain.err));
    }
    if (source == u"search"_s) {
        if (outcome == u"reading"_s)
            QVERIFY(meteo.requestsFor(u"/v1/search"_s).isEmpty());
        else // the page's passage is the line, as in the window
            QCOMPARE(record.value(u"line"_s).toString(), city + u"空气质量指数：暂无"_s);
        return;
    }
    if (source.isEmpty())
        return;
    // The model's reading: the line in the shape of a page's, its hour, its figures.
    QCOMPARE(record.value(u"line"_s).toString(),
        city +
            u"空气质量指数：80 良 首要污染物 PM2.5，浓度 PM2.5：50 PM10：80（Open-Meteo 模型估算，12:00）"_s);
    QCOMPARE(record.value(u"aqi"_s).toInt(), 80);
    QCOMPARE(record.value(u"level"_s).toInt(), 2);
    QCOMPARE(record.value(u"scale"_s).toString(), u"HJ 633-2026"_s);
    QCOMPARE(record.value(u"observed"_s).toString(), u"2026-12-16T12:00:00+08:00"_s);
    QCOMPARE(record.value(u"primary_pollutant"_s).toString(), u"PM2.5"_s);
    const QJsonObject pollutants = record.value(u"pollutants"_s).toObject();
    QCOMPARE(pollutants.value(u"PM2.5"_s).toDouble(), 50.0);
    QCOMPARE(pollutants.value(u"CO"_s).toDouble(), 0.5); // mg/m³
}

void TestCli::manyEndWithoutAReading()
{
    // Lookups that end with no source giving a reading, many processes at once as on a busy
    // machine: each ends clean, with nothing on stderr. A leak the sanitizers see at the end of a
    // process (a helper thread's data the process raced) is said there.
    MeteoServer meteo;
    meteo.set(u"无城"_s, MeteoServer::Answer::ErrorJson);
    const QStringList arguments{u"--json"_s, u"--source=auto"_s, u"--search-host"_s, server.host(),
        u"--open-meteo-geocoding"_s, meteo.geocoding(), u"--open-meteo-air-quality"_s, meteo.airQuality(),
        u"无城"_s};
    constexpr int AtOnce = 6;
    constexpr int Rounds = 4;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < AtOnce; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setProcessEnvironment(environment());
            runs.back()->start(QString::fromLocal8Bit(LUMORA_EXECUTABLE), arguments);
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(runs.begin(), runs.end(),
                                     [](const auto &p) { return p->state() == QProcess::NotRunning; }),
            120000);
        for (const auto &lumora : runs) {
            QCOMPARE(QString::fromUtf8(lumora->readAllStandardError()), QString());
            QCOMPARE(lumora->exitStatus(), QProcess::NormalExit);
            QCOMPARE(lumora->exitCode(), 1);
            // The outcome is the search page's, which on a machine this busy may not come in time.
            const QJsonObject record = QJsonDocument::fromJson(lumora->readAllStandardOutput()).object();
            QCOMPARE(record.value(u"city"_s).toString(), u"无城"_s);
            QVERIFY2(record.value(u"aqi"_s).isNull(), qPrintable(record.value(u"message"_s).toString()));
        }
    }
}

void TestCli::trend_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("terminal"); // stdout and stderr a pseudo-terminal, as `script` gives
    QTest::addColumn<QString>("noColor"); // NO_COLOR's value; empty: not set
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // stdout, then stderr; on a terminal the two as one

    const QString reading = u"北京空气质量指数： %1 首要污染物：PM2.5\n"_s.arg(indexOf(u"北京"_s));
    const QString blocks =
        u"▃"_s.repeated(12) + u"█"_s.repeated(12) + u"▇"_s.repeated(12) + u"▃"_s.repeated(12);
    const QString coloured = u"\x1b[38;2;0;200;83m"_s + u"▃"_s.repeated(12) + u"\x1b[38;2;232;0;11m"_s +
        u"█"_s.repeated(12) + u"\x1b[38;2;255;126;0m"_s + u"▇"_s.repeated(12) + u"\x1b[38;2;0;200;83m"_s +
        u"▃"_s.repeated(12) + u"\x1b[0m"_s;
    // The caption names the city and says whose figures these are: a model's, not the page's.
    const QString rest =
        u"\n-24h                  现在                  +24h\n"
        u"%1（Open-Meteo 模型估算）：过去 24 小时最高 172（4级 中度），现在 172（4级 中度），"
        u"未来 24 小时最高 137（3级 轻度）\n"_s;
    const QString beijing = rest.arg(u"北京"_s);
    QTest::newRow("not a terminal") << u"北京"_s << false << QString() << 0 << reading + blocks + beijing;
    QTest::newRow("a terminal") << u"北京"_s << true << QString() << 0 << reading + coloured + beijing;
    QTest::newRow("a terminal, NO_COLOR") << u"北京"_s << true << u"1"_s << 0 << reading + blocks + beijing;
    // The reading goes to stderr: the block on stdout still says whose trend it is.
    QTest::newRow("no reading, a trend")
        << u"无锡"_s << false << QString() << 1
        << blocks + rest.arg(u"无锡"_s) + u"lumora: 无锡: 没有在搜索结果中找到无锡的空气质量指数。\n"_s;
    // The reading still comes when the trend does not; the trend's failure goes to stderr.
    QTest::newRow("no trend") << u"成都"_s << false << QString() << 1
                              << u"成都空气质量指数： %1 首要污染物：PM2.5\n"_s.arg(indexOf(u"成都"_s)) +
            u"lumora: 成都: 空气趋势：Open-Meteo 没有找到“成都”。\n"_s;
}

void TestCli::trend()
{
    QFETCH(QString, city);
    QFETCH(bool, terminal);
    QFETCH(QString, noColor);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    MeteoServer meteo;
    meteo.setTrend(u"北京"_s, worsensThenClears());
    meteo.setTrend(u"无锡"_s, worsensThenClears());
    const QStringList arguments{QString::fromLocal8Bit(LUMORA_EXECUTABLE), u"--trend"_s, u"--source=search"_s,
        u"--search-host"_s, server.host(), u"--open-meteo-geocoding"_s, meteo.geocoding(),
        u"--open-meteo-air-quality"_s, meteo.airQuality(), city};
    QProcess lumora;
    QProcessEnvironment env = environment();
    env.remove(u"NO_COLOR"_s);
    if (!noColor.isEmpty())
        env.insert(u"NO_COLOR"_s, noColor);
    lumora.setProcessEnvironment(env);
    if (terminal) // -e: the program's exit status; -q: nothing of script's own
        lumora.start(u"script"_s, {u"-qefc"_s, shellWords(arguments), u"/dev/null"_s});
    else
        lumora.start(arguments.constFirst(), arguments.mid(1));
    QVERIFY(lumora.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return lumora.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(lumora.exitCode(), exitCode);
    // A terminal ends its lines with CR LF.
    const QString seen = QString::fromUtf8(lumora.readAllStandardOutput() + lumora.readAllStandardError())
                             .replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(seen, output);
}

void TestCli::jsonTrend()
{
    MeteoServer meteo;
    QList<std::optional<double>> pm25 = worsensThenClears();
    pm25[30] = std::nullopt;
    meteo.setTrend(u"北京"_s, pm25);
    const Run result = run({u"--json"_s, u"--trend"_s, u"--source=search"_s, u"--search-host"_s,
        server.host(), u"--open-meteo-geocoding"_s, meteo.geocoding(), u"--open-meteo-air-quality"_s,
        meteo.airQuality(), u"北京"_s, u"成都"_s});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 1);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QJsonObject beijing = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    QCOMPARE(beijing.value(u"outcome"_s).toString(), u"reading"_s);
    QCOMPARE(beijing.value(u"trend_caption"_s).toString(),
        u"过去 24 小时最高 172（4级 中度），现在 172（4级 中度），未来 24 小时最高 137（3级 轻度）"_s);
    QVERIFY(beijing.value(u"trend_message"_s).isNull());
    const QJsonArray trend = beijing.value(u"trend"_s).toArray();
    QCOMPARE(trend.size(), 48);
    // The hours run on from 23 hours ago, in Beijing's time with its offset; the hour now is the
    // last measured one.
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone(8 * 3600));
    const QDateTime hourNow(now.date(), QTime(now.time().hour(), 0), QTimeZone(8 * 3600));
    for (qsizetype i = 0; i < trend.size(); ++i) {
        const QJsonObject hour = trend[i].toObject();
        QCOMPARE(hour.keys(),
            (QStringList{u"aqi"_s, u"forecast"_s, u"level"_s, u"primary_pollutant"_s, u"time"_s}));
        QCOMPARE(hour.value(u"time"_s).toString(), hourNow.addSecs((i - 23) * 3600).toString(Qt::ISODate));
        QVERIFY(hour.value(u"time"_s).toString().endsWith(u"+08:00"_s));
        QCOMPARE(hour.value(u"forecast"_s).toBool(), i > 23);
    }
    const auto hour = [&trend](int i) { return trend[i].toObject(); };
    QCOMPARE(hour(0).value(u"aqi"_s).toInt(), 50);
    QCOMPARE(hour(0).value(u"level"_s).toInt(), 1);
    QVERIFY(hour(0).value(u"primary_pollutant"_s).isNull()); // none at 50 or below
    QCOMPARE(hour(23).value(u"aqi"_s).toInt(), 172);
    QCOMPARE(hour(23).value(u"level"_s).toInt(), 4);
    QCOMPARE(hour(23).value(u"primary_pollutant"_s).toString(), u"PM2.5"_s);
    QCOMPARE(hour(24).value(u"aqi"_s).toInt(), 137);
    // A missing hour is there, without figures.
    for (const QString &key : {u"aqi"_s, u"level"_s, u"primary_pollutant"_s})
        QVERIFY2(hour(30).value(key).isNull(), qPrintable(key));

    // A city Open-Meteo does not know: its reading, and no trend with the reason.
    const QJsonObject chengdu = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    QCOMPARE(chengdu.value(u"outcome"_s).toString(), u"reading"_s);
    QVERIFY(chengdu.value(u"trend"_s).isNull());
    QVERIFY(chengdu.value(u"trend_caption"_s).isNull());
    QCOMPARE(chengdu.value(u"trend_message"_s).toString(), u"Open-Meteo 没有找到“成都”。"_s);
}

void TestCli::writeErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help") << QStringList{u"--help"_s};
    QTest::newRow("version") << QStringList{u"--version"_s};
    QTest::newRow("a reading") << QStringList{u"--search-host"_s, u"{host}"_s, u"北京"_s};
    QTest::newRow("JSON") << QStringList{u"--json"_s, u"--search-host"_s, u"{host}"_s, u"北京"_s};
}

void TestCli::writeErrors()
{
    QFETCH(QStringList, arguments);
    arguments.replaceInStrings(u"{host}"_s, server.host());
    // Output to a full disk: an error on stderr and exit status 1, as coreutils give.
    QProcess lumora;
    lumora.setProcessEnvironment(environment());
    lumora.setStandardOutputFile(u"/dev/full"_s);
    lumora.start(QString::fromLocal8Bit(LUMORA_EXECUTABLE), QStringList{u"--source=search"_s} + arguments);
    QVERIFY(lumora.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return lumora.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(lumora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumora.exitCode(), 1);
    const QString err = QString::fromUtf8(lumora.readAllStandardError());
    QVERIFY2(QRegularExpression(u"\\Alumora: 无法写入标准输出：.+\\n\\z"_s).match(err).hasMatch(),
        qPrintable(err));
}

void TestCli::partMissing_data()
{
    QTest::addColumn<QStringList>("beside"); // the files copied beside the program
    QTest::addColumn<QString>("missing");
    // The search page's run is the desktop part's, which loads the engine.
    QTest::newRow("no engine") << QStringList{QStringLiteral(LUMORA_DESKTOP_FILE_NAME)}
                               << QStringLiteral(LUMORA_ENGINE_FILE_NAME);
    QTest::newRow("no desktop part") << QStringList() << QStringLiteral(LUMORA_DESKTOP_FILE_NAME);
}

void TestCli::partMissing()
{
    QFETCH(QStringList, beside);
    QFETCH(QString, missing);
    // The program alone in a folder, with only `beside` next to it and nothing in the install
    // tree's place.
    QTemporaryDir alone;
    const QString program = alone.filePath(u"lumora"_s);
    QVERIFY(QFile::copy(QString::fromLocal8Bit(LUMORA_EXECUTABLE), program));
    const QString built = QFileInfo(QString::fromLocal8Bit(LUMORA_EXECUTABLE)).absolutePath();
    for (const QString &file : beside)
        QVERIFY(QFile::copy(built + u'/' + file, alone.filePath(file)));
    const Run result = run({u"--search-host"_s, server.host(), u"北京"_s}, program);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith(u"lumora: "_s) && result.err.contains(missing) &&
            result.err.contains(QDir::cleanPath(alone.path())) && result.err.count(u'\n') == 1,
        qPrintable(result.err));
}

void TestCli::tenCitiesInOrder()
{
    // The first cities' pages come last: the output still keeps the order given.
    const QStringList cities{u"慢一"_s, u"慢二"_s, u"天津"_s, u"慢三"_s, u"重庆"_s, u"沈阳"_s, u"大连"_s,
        u"青岛"_s, u"厦门"_s, u"昆明"_s};
    delayMs = {{u"慢一"_s, 3000}, {u"慢二"_s, 2000}, {u"慢三"_s, 1500}};
    mostOpen = 0;
    const Run result = run(QStringList{u"--search-host"_s, server.host()} + cities);
    delayMs.clear();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QStringList expected;
    for (const QString &city : cities)
        expected << u"%1空气质量指数： %2 首要污染物：PM2.5"_s.arg(city).arg(indexOf(city));
    QCOMPARE(result.out.split(u'\n', Qt::SkipEmptyParts), expected);
    // Several pages load at once, never more than four.
    QVERIFY2(mostOpen > 1 && mostOpen <= 4, qPrintable(QString::number(mostOpen)));
}

void TestCli::interruptedLookup_data()
{
    QTest::addColumn<QString>("waiting"); // the city whose lookup is under way when the signal comes
    QTest::addColumn<int>("signal");
    // 卡城's page never answers; 无城's page has no reading, and Open-Meteo never answers for it.
    QTest::newRow("Ctrl+C while a page loads") << u"卡城"_s << SIGINT;
    QTest::newRow("SIGTERM while Open-Meteo is asked") << u"无城"_s << SIGTERM;
}

void TestCli::interruptedLookup()
{
    QFETCH(QString, waiting);
    QFETCH(int, signal);
    MeteoServer meteo;
    meteo.set(u"无城"_s, MeteoServer::Answer::Never);
    QProcess lumora;
    lumora.setProcessEnvironment(environment());
    // One lookup ends, one waits for a source when the signal comes.
    lumora.start(QString::fromLocal8Bit(LUMORA_EXECUTABLE),
        {u"--search-host"_s, server.host(), u"--open-meteo-geocoding"_s, meteo.geocoding(),
            u"--open-meteo-air-quality"_s, meteo.airQuality(), u"南京"_s, waiting});
    QVERIFY(lumora.waitForStarted());
    if (waiting == u"卡城"_s)
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 30000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!meteo.requestsFor(u"/v1/air-quality"_s).isEmpty(), 30000);
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += lumora.readAllStandardOutput()).startsWith("南京"), 10000);
    QCOMPARE(lumoraFolders().size(), 2);
    QVERIFY(!engineProcesses().isEmpty());

    ::kill(pid_t(lumora.processId()), signal);
    QTRY_VERIFY_WITH_TIMEOUT(lumora.state() == QProcess::NotRunning, 20000);
    QCOMPARE(lumora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumora.exitCode(), 128 + signal);
    QCOMPARE(lumora.readAllStandardError(), QByteArray());
    QVERIFY(lumoraFolders().isEmpty());
    // The engine's helpers end with it; any left behind would now be this test's.
    QTRY_VERIFY_WITH_TIMEOUT(engineProcesses().isEmpty(), 5000);
    for (const auto &socket : std::as_const(held))
        if (socket)
            socket->abort();
    held.clear();
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
