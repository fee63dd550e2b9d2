// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CommandLine.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using Action = CommandLine::Request::Action;
using Sources = LookupSettings::Sources;

// The command line as read, before anything starts: what each line of arguments asks for, and
// the one line a usage error prints after "lumora: ". Milliseconds, no process; the program run
// as a process, with its exit statuses and its output, is tst_cli.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usageErrors_data();
    void usageErrors();
    void requests_data();
    void requests();
    void texts();
};

void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The whole message, as a pattern.
    QTest::addColumn<QString>("error");

    const auto exact = [](const QString &text) { return QRegularExpression::escape(text); };
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s, u"北京"_s} << u"未知选项 --bogus"_s;
    QTest::newRow("missing value") << QStringList{u"北京"_s, u"--search-host"_s}
                                   << u"选项 --search-host 缺少值"_s;
    QTest::newRow("value not taken") << QStringList{u"--json=yes"_s, u"北京"_s} << u"选项 --json 不带值"_s;
    for (const QString &bad :
        {u"http://127.0.0.1/"_s, u"127.0.0.1:"_s, u"127.0.0.1:99999"_s, u"a b"_s, u"user@127.0.0.1"_s}) {
        QTest::addRow("search host %s", qPrintable(bad))
            << QStringList{u"--search-host"_s, bad, u"北京"_s} << u"--search-host .*"_s;
    }
    // A port out of range is said to be one, not a host name gone wrong.
    for (const QString &port : {u"0"_s, u"70000"_s, u"99999999999"_s}) {
        QTest::addRow("search host port %s", qPrintable(port))
            << QStringList{u"--search-host"_s, u"127.0.0.1:"_s + port, u"北京"_s}
            << exact(u"--search-host 的端口“%1”不对：端口必须在 1–65535 之间"_s.arg(port));
    }
    QTest::newRow("empty city") << QStringList{u"北京"_s, u" \t"_s} << u"城市名称不能为空"_s;
    QTest::newRow("trend without a city") << QStringList{u"--trend"_s} << u"--trend 要与城市名称一起用"_s;
    QTest::newRow("json without a city") << QStringList{u"--json"_s} << u"--json 要与城市名称一起用"_s;
    // A city that begins with "-" is named whole, with where to write it.
    QTest::newRow("-北京") << QStringList{u"--search-host"_s, u"127.0.0.1:8765"_s, u"-北京"_s}
                           << exact(u"未知选项 -北京；以“-”开头的城市名称请写在 -- 之后：lumora -- -北京"_s);
    QTest::newRow("-x") << QStringList{u"-x"_s, u"北京"_s} << u"未知选项 -x"_s;
    // A port the engine would never load from is refused before anything starts.
    QTest::newRow("restricted port")
        << QStringList{u"--search-host"_s, u"127.0.0.1:6000"_s, u"北京"_s}
        << exact(
               u"--search-host 不能用端口 6000：它留给其他协议，浏览器引擎为安全起见拒绝访问，请换一个端口"_s);
    QTest::newRow("unknown source") << QStringList{u"--source=web"_s, u"北京"_s}
                                    << exact(
                                           u"--source 的值“web”不是 auto、search、open-meteo 或 stations"_s);
    QTest::newRow("geocoding not http")
        << QStringList{u"--open-meteo-geocoding"_s, u"ftp://127.0.0.1/"_s, u"北京"_s}
        << exact(u"--open-meteo-geocoding 的值“ftp://127.0.0.1/”不是 http 或 https 地址"_s);
    // The name's beginning says which one, without cutting a character in two.
    QTest::newRow("name over the cap")
        << QStringList{u"北京"_s, u"北"_s.repeated(65)}
        << exact(u"城市名称“北北北北北北北北…”太长（65 个字），最多 64 个字"_s);
    QTest::newRow("a long name typed with %2")
        << QStringList{u"%2"_s + u"北"_s.repeated(64)}
        << exact(u"城市名称“%2北北北北北北…”太长（66 个字），最多 64 个字"_s);
    // A value typed with "%2" in it is named as typed, not with the range's numbers in it.
    QTest::newRow("every typed with %2") << QStringList{u"--watch"_s, u"--every"_s, u"%2"_s, u"北京"_s}
                                         << exact(u"--every 的值“%2”不是 10 到 1440 之间的分钟数"_s);
    QTest::newRow("notify typed with %3") << QStringList{u"--watch"_s, u"--notify"_s, u"%3"_s, u"北京"_s}
                                          << exact(u"--notify 的值“%3”不是 1 到 6 之间的级别"_s);
    // Characters as a person counts them: an emoji is one, though it takes two UTF-16 units.
    const QString smile = u"\U0001F600"_s;
    QTest::newRow("65 emoji, over the cap")
        << QStringList{smile.repeated(65)}
        << exact(u"城市名称“%1…”太长（65 个字），最多 64 个字"_s.arg(smile.repeated(8)));
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const CommandLine::Request request = CommandLine::parse(arguments);
    QCOMPARE(request.action, Action::UsageError);
    QVERIFY2(QRegularExpression(u"\\A(?:"_s + error + u")\\z"_s).match(request.error).hasMatch(),
        qPrintable(request.error));
}

void TestCommandLine::requests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("trend");
    // The settings the run looks up with: search host, sources' word.
    QTest::addColumn<QString>("searchHost");
    QTest::addColumn<QString>("sources");

    const QString host = LookupSettings::defaults().searchHost;
    QTest::newRow("nothing: the window")
        << QStringList{} << Action::Window << QStringList{} << false << false << host << u"auto"_s;
    QTest::newRow("unknown option beside --help")
        << QStringList{u"--help"_s, u"--bogus"_s} << Action::UsageError << QStringList{} << false << false
        << host << u"auto"_s;
    QTest::newRow("-h") << QStringList{u"-h"_s} << Action::Help << QStringList{} << false << false << host
                        << u"auto"_s;
    QTest::newRow("-v") << QStringList{u"-v"_s} << Action::Version << QStringList{} << false << false << host
                        << u"auto"_s;
    // Names cleaned as the window cleans its city box, in the order given.
    QTest::newRow("cities cleaned") << QStringList{u" 上海 "_s, u"无锡"_s, u"西\t 安"_s} << Action::LookUp
                                    << QStringList{u"上海"_s, u"无锡"_s, u"西 安"_s} << false << false << host
                                    << u"auto"_s;
    QTest::newRow("-- -北京") << QStringList{u"--"_s, u"-北京"_s} << Action::LookUp << QStringList{u"-北京"_s}
                              << false << false << host << u"auto"_s;
    QTest::newRow("options") << QStringList{u"--json"_s, u"--trend"_s, u"--source=open-meteo"_s,
                                    u"--search-host"_s, u"[::1]:8765"_s, u"北京"_s}
                             << Action::LookUp << QStringList{u"北京"_s} << true << true << u"[::1]:8765"_s
                             << u"open-meteo"_s;
    QTest::newRow("--search-host=") << QStringList{u"--search-host=127.0.0.1:8765"_s} << Action::Window
                                    << QStringList{} << false << false << u"127.0.0.1:8765"_s << u"auto"_s;
}

void TestCommandLine::requests()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QStringList, cities);
    QFETCH(bool, json);
    QFETCH(bool, trend);
    QFETCH(QString, searchHost);
    QFETCH(QString, sources);
    const CommandLine::Request request = CommandLine::parse(arguments);
    QCOMPARE(request.action, action);
    if (action == Action::UsageError)
        return;
    QCOMPARE(request.cities, cities);
    QCOMPARE(request.json, json);
    QCOMPARE(request.trend, trend);
    const LookupSettings settings = request.settings();
    QCOMPARE(settings.searchHost, searchHost);
    QCOMPARE(LookupSettings::wordFor(settings.sources), sources);
}

void TestCommandLine::texts()
{
    // What --help, --version and a usage error print; tst_cli checks they reach the terminal.
    QVERIFY(QRegularExpression(
        u"\\A用法：lumora \\[选项\\]\\n(.*\\n)*  -h, --help .*\\n(.*\\n)*.*--search-host .*"_s)
                .match(CommandLine::helpText())
                .hasMatch());
    QVERIFY(QRegularExpression(u"\\ALumora \\d+\\.\\d+\\.\\d+\\z"_s)
                .match(CommandLine::versionText())
                .hasMatch());
    QVERIFY(QRegularExpression(u"\\A用法：lumora \\[--json\\] \\[--trend\\] .*lumora --help\\z"_s)
                .match(CommandLine::usageHint())
                .hasMatch());
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
