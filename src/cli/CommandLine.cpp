// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CommandLine.h"

#include "AddressPolicy.h"
#include "AirTrend.h"
#include "CityLookups.h"
#include "CityName.h"
#include "CommandLineSentences.h"
#include "LookupParts.h"
#include "LumoraConfig.h"
#include "NotifyPolicy.h"
#include "OpenMeteoClient.h"
#include "OpenMeteoCredit.h"
#include "PrintableText.h"
#include "ProgramMessages.h"
#include "ResultRecord.h"
#include "TerminationSignals.h"
#include "WatchRun.h"
#include "WatchSchedule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace CommandLine {

namespace {

// The first error writing to stdout (a full disk, a closed pipe's reader gone): 0 while none.
int stdoutError = 0;

void print(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    // A script or a panel reads each city's line as it comes.
    const bool flushed = std::fflush(stream) == 0;
    if ((!written || !flushed) && stream == stdout && stdoutError == 0)
        stdoutError = errno ? errno : EIO;
}

void printError(const QString &message)
{
    print(stderr, u"lumora: "_s + message);
}

// Colour for a terminal that shows it: not into a pipe or a file, and not when the user said
// NO_COLOR (any value but an empty one).
bool colourWanted()
{
    return ::isatty(STDOUT_FILENO) && qEnvironmentVariable("NO_COLOR").isEmpty();
}

int lookUp(const Request &request, int &argc, char **argv, const DesktopParts &desktop)
{
    const LookupParts parts(PluginLoader::program, request.settings());
    const LookupSettings &settings = parts.settings;
    // Open-Meteo and the stations alone need no engine, and so no GUI application either.
    const bool usesEngine = settings.asksSearchPage();
    if (usesEngine && (!desktop.headlessApplication || !desktop.pageEngines))
        return refuse(CommandLineSentences::needsDesktopPart());
    // In a lookup run stderr carries the program's own lines only, for a script's reader too.
    ProgramMessages::keepOnlyOwn();
    const std::unique_ptr<QCoreApplication> app =
        usesEngine ? desktop.headlessApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // Names the engine's temporary folder, whatever the program file is called.
    QCoreApplication::setApplicationName(u"lumora"_s);

    QString error;
    CityLookups::EngineMaker pageEngines;
    if (usesEngine) {
        pageEngines = desktop.pageEngines(parts, &error);
        if (!pageEngines) {
            printError(error);
            return SomeCityUnread;
        }
    }

    QList<CityLookup> lookups;
    for (const QString &city : request.cities)
        lookups.append(*CityLookup::of(settings.searchHost, city));

    int status = EveryCityRead;
    // Cities are printed in the order given, the order CityLookups passes their results on in;
    // with --trend a city's lines wait for its trend too, and the cities after it for them.
    QList<std::optional<OpenMeteoClient::Answer>> trendOf(request.cities.size());
    QList<LookupResult> waiting; // results passed on, not yet printed
    qsizetype printed = 0;
    bool lookupsEnded = false;
    // Prints every city whose output is complete, in order; ends the run after the last.
    std::function<void()> flush;
    std::vector<std::unique_ptr<OpenMeteoClient>> trends;
    if (request.trend) {
        for (qsizetype i = 0; i < request.cities.size(); ++i) {
            std::unique_ptr<OpenMeteoClient> client = parts.openMeteo(settings);
            client->fetchTrend(request.cities[i], [&, i](const OpenMeteoClient::Answer &answer) {
                trendOf[i] = answer;
                flush();
            });
            trends.push_back(std::move(client));
        }
    }
    const bool colour = colourWanted();
    const auto printCity = [&](const LookupResult &result,
                               const std::optional<OpenMeteoClient::Answer> &trend) {
        if (result.outcome != LookupResult::Outcome::Reading)
            status = SomeCityUnread;
        const bool trendRead = trend && trend->outcome == OpenMeteoClient::Answer::Outcome::Reading;
        if (request.trend && !trendRead)
            status = SomeCityUnread;
        const QDateTime now = QDateTime::currentDateTime();
        if (request.json) {
            QJsonObject record = ResultRecord::of(result);
            if (request.trend)
                ResultRecord::addTrend(record, *trend, now);
            print(stdout, ResultRecord::jsonLine(record));
            return;
        }
        // Without a reading the sentence goes to stderr, with the second source's reason when it
        // was asked, as the status bar's tooltip has it.
        if (result.outcome != LookupResult::Outcome::Reading)
            printError(PrintableText::forTerminal(
                CommandLineSentences::cityOutcome(result.city, result.message, result.secondSourceMessage)));
        else
            print(stdout, PrintableText::forTerminal(ResultRecord::oneLine(result.line)));
        if (!request.trend)
            return;
        if (!trendRead) {
            printError(
                PrintableText::forTerminal(CommandLineSentences::trendFailed(result.city, trend->message)));
            return;
        }
        const QList<AirTrend::Bar> bars = AirTrend::bars(trend->samples, now);
        print(stdout, colour ? AirTrend::colouredSparkline(bars) : AirTrend::sparkline(bars));
        print(stdout, AirTrend::ruler());
        // The block's last line names its city: the reading before it may have gone to stderr.
        print(stdout, PrintableText::forTerminal(AirTrend::captionFor(result.city, bars)));
    };
    // One feed of the stations serves every city of the run (LookupParts::secondSources).
    CityLookups pages(pageEngines, parts.secondSources(), settings);
    handleTerminationSignals(&pages, [&](int signal) {
        // The engines go first: their temporary folders are removed and their pages closed.
        pages.abandon();
        status = SignalBase + signal;
        QCoreApplication::exit(status);
    });
    flush = [&] {
        while (!waiting.isEmpty() && (!request.trend || trendOf.at(printed))) {
            printCity(waiting.takeFirst(), trendOf.at(printed));
            ++printed;
        }
        if (lookupsEnded && waiting.isEmpty()) {
            pages.abandon();
            QCoreApplication::exit(status);
        }
    };
    pages.start(
        lookups,
        [&](const LookupResult &result) {
            waiting.append(result);
            flush();
        },
        [&] {
            lookupsEnded = true;
            flush();
        });
    app->exec();
    return status;
}

// The argument an unknown option came from, whole: in "-北京" the parser sees the options "-北"
// and "-京", but the user wrote one word, most likely a city. An argument that is the value of
// one of `valueOptions` ("--search-host" …) is no option.
QString argumentWith(
    const QString &unknownName, const QStringList &arguments, const QStringList &valueOptions)
{
    const bool shortName = unknownName.size() == 1;
    bool value = false; // the argument is the value of the option before it
    for (const QString &argument : arguments) {
        if (argument == u"--"_s)
            break;
        if (value) {
            value = false;
            continue;
        }
        value = valueOptions.contains(argument);
        const bool single = argument.startsWith(u'-') && !argument.startsWith(u"--"_s);
        if (shortName ? single && argument.contains(unknownName)
                      : argument == u"--"_s + unknownName || argument.startsWith(u"--%1="_s.arg(unknownName)))
            return argument;
    }
    return (shortName ? u"-"_s : u"--"_s) + unknownName;
}

// The first few characters of a name, without cutting a character in two.
QString startOf(const QString &city)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, city);
    qsizetype end = 0;
    for (int characters = 0; characters < 8 && end >= 0; ++characters)
        end = finder.toNextBoundary();
    return end < 0 ? city : city.left(end);
}

// The watch's options: a pace and a level, each in its range, and only for a watch.
std::optional<QString> readWatchOptions(const QCommandLineParser &parser, const QCommandLineOption &watch,
    const QCommandLineOption &tray, const QCommandLineOption &every, const QCommandLineOption &notify,
    Request &request)
{
    for (const QCommandLineOption *option : {&every, &notify})
        if (parser.isSet(*option) && !parser.isSet(watch) && !parser.isSet(tray))
            return CommandLineSentences::needsWatchOrTray(option->names().constFirst());
    if (parser.isSet(watch) && parser.isSet(tray))
        return CommandLineSentences::watchOrTray();
    if ((parser.isSet(watch) || parser.isSet(tray)) && request.trend)
        return CommandLineSentences::trendWith(parser.isSet(watch) ? u"watch"_s : u"tray"_s);
    if (parser.isSet(tray) && request.json)
        return CommandLineSentences::jsonWithTray();
    bool ok = false;
    if (parser.isSet(every)) {
        const int minutes = parser.value(every).toInt(&ok);
        if (!ok || minutes < WatchSchedule::MinMinutes || minutes > WatchSchedule::MaxMinutes)
            return CommandLineSentences::everyOutOfRange(
                parser.value(every), WatchSchedule::MinMinutes, WatchSchedule::MaxMinutes);
        request.everyMinutes = minutes;
    }
    if (parser.isSet(notify)) {
        const int level = parser.value(notify).toInt(&ok);
        if (!ok || level < NotifyPolicy::MinLevel || level > NotifyPolicy::MaxLevel)
            return CommandLineSentences::notifyOutOfRange(
                parser.value(notify), NotifyPolicy::MinLevel, NotifyPolicy::MaxLevel);
        request.notifyLevel = level;
    }
    return std::nullopt;
}

bool hasNonAsciiLetter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7f && c.isLetter(); });
}

} // namespace

LookupSettings Request::settings() const
{
    LookupSettings settings = LookupSettings::defaults();
    if (searchHost)
        settings.searchHost = *searchHost;
    if (sources)
        settings.sources = *sources;
    if (geocoding)
        settings.geocoding = *geocoding;
    if (airQuality)
        settings.airQuality = *airQuality;
    if (stationsFeed)
        settings.stationsFeed = *stationsFeed;
    return settings;
}

bool Request::needsDesktop() const
{
    switch (action) {
    case Action::Window:
    case Action::Tray:
        return true;
    case Action::LookUp:
        return settings().asksSearchPage();
    case Action::Watch:
        // Each round is a lookup run of its own; only the notifications are the desktop's.
        return notifyLevel.has_value();
    case Action::Help:
    case Action::Version:
    case Action::UsageError:
        return false;
    }
    return true;
}

QStringList arguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

Request parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(QStringList{u"v"_s, u"version"_s});
    const QCommandLineOption json(u"json"_s);
    const QCommandLineOption trend(u"trend"_s);
    const QCommandLineOption searchHost(u"search-host"_s, {}, u"host"_s);
    const QCommandLineOption source(u"source"_s, {}, u"source"_s);
    const QCommandLineOption geocoding(u"open-meteo-geocoding"_s, {}, u"url"_s);
    const QCommandLineOption airQuality(u"open-meteo-air-quality"_s, {}, u"url"_s);
    const QCommandLineOption watch(u"watch"_s);
    const QCommandLineOption tray(u"tray"_s);
    const QCommandLineOption every(u"every"_s, {}, u"minutes"_s);
    const QCommandLineOption notify(u"notify"_s, {}, u"level"_s);
    const QCommandLineOption stationsFeed(u"stations-feed"_s, {}, u"url"_s);
    parser.addOptions({help, version, json, trend, searchHost, source, geocoding, airQuality, stationsFeed,
        watch, tray, every, notify});

    Request request;
    const auto usageError = [&request](const QString &error) {
        request.action = Request::Action::UsageError;
        request.error = error;
        return request;
    };
    // QCommandLineParser wants a program name first.
    if (!parser.parse(QStringList{u"lumora"_s} + arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            QStringList valueOptions;
            for (const QCommandLineOption &option :
                {searchHost, source, geocoding, airQuality, stationsFeed, every, notify})
                valueOptions.append(u"--"_s + option.names().constFirst());
            const QString argument =
                argumentWith(parser.unknownOptionNames().constFirst(), arguments, valueOptions);
            // A name in Chinese (or another script) is no option: a city that begins with "-".
            if (hasNonAsciiLetter(argument))
                return usageError(CommandLineSentences::unknownOptionLikeCity(argument));
            return usageError(CommandLineSentences::unknownOption(argument));
        }
        // The other errors name the option in quotes: a value missing, or one it does not take.
        static const QRegularExpression quoted(u"'([^']*)'"_s);
        const QString option = quoted.match(parser.errorText()).captured(1);
        if (parser.errorText().startsWith(u"Missing value"_s))
            return usageError(CommandLineSentences::missingValue(option));
        return usageError(CommandLineSentences::unwantedValue(option));
    }
    if (parser.isSet(help)) {
        request.action = Request::Action::Help;
        return request;
    }
    if (parser.isSet(version)) {
        request.action = Request::Action::Version;
        return request;
    }
    if (parser.isSet(searchHost)) {
        const QString value = parser.value(searchHost);
        request.searchHost = AddressPolicy::searchHostFrom(value);
        // A port of 0 or above 65535 is a number out of range, not a host name gone wrong.
        static const QRegularExpression portAtEnd(u":([0-9]+)\\z"_s);
        const QString portNumber = portAtEnd.match(value).captured(1);
        if (!request.searchHost && !portNumber.isEmpty() &&
            (portNumber.size() > 5 || portNumber.toInt() < 1 || portNumber.toInt() > 65535))
            return usageError(CommandLineSentences::searchHostPortOutOfRange(portNumber));
        if (!request.searchHost)
            return usageError(CommandLineSentences::searchHostUnreadable(value));
        if (const std::optional<int> port = AddressPolicy::restrictedPort(*request.searchHost))
            return usageError(CommandLineSentences::searchHostRestrictedPort(*port));
    }
    if (parser.isSet(source)) {
        request.sources = LookupSettings::sourcesFrom(parser.value(source));
        if (!request.sources)
            return usageError(CommandLineSentences::sourceUnknown(parser.value(source)));
    }
    for (const auto &[option, address] : {std::pair{&geocoding, &request.geocoding},
             {&airQuality, &request.airQuality}, {&stationsFeed, &request.stationsFeed}}) {
        if (!parser.isSet(*option))
            continue;
        const QUrl url(parser.value(*option), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s) ||
            url.host().isEmpty())
            return usageError(
                CommandLineSentences::addressNotHttp(option->names().constFirst(), parser.value(*option)));
        *address = url;
    }
    request.json = parser.isSet(json);
    request.trend = parser.isSet(trend);
    if (const std::optional<QString> error = readWatchOptions(parser, watch, tray, every, notify, request))
        return usageError(*error);
    for (const QString &typed : parser.positionalArguments()) {
        const QString city = CityName::fromBoxText(typed);
        switch (CityName::judge(city)) {
        case CityName::Verdict::Empty:
            return usageError(CommandLineSentences::cityEmpty());
        case CityName::Verdict::TooLong:
            // The name's beginning says which one; the whole of it could fill the terminal.
            return usageError(CommandLineSentences::cityTooLong(
                startOf(city), CityName::length(city), CityName::MaxLength));
        case CityName::Verdict::Fits:
            break;
        }
        request.cities.append(city);
    }
    if (request.json && request.cities.isEmpty())
        return usageError(CommandLineSentences::needsCity(u"--json"));
    if (request.trend && request.cities.isEmpty())
        return usageError(CommandLineSentences::needsCity(u"--trend"));
    if (parser.isSet(watch) && request.cities.isEmpty())
        return usageError(CommandLineSentences::needsCity(u"--watch"));
    if (parser.isSet(tray) && request.cities.size() != 1)
        return usageError(CommandLineSentences::trayNeedsOneCity());
    request.action = request.cities.isEmpty() ? Request::Action::Window
        : parser.isSet(watch)                 ? Request::Action::Watch
        : parser.isSet(tray)                  ? Request::Action::Tray
                                              : Request::Action::LookUp;
    return request;
}

// The help's columns are counted as a terminal draws them: a Chinese character takes two.
QString helpText()
{
    return uR"(用法：lumora [选项]
      lumora [--json] [--trend] [--source 来源] [--search-host 主机[:端口]] [--] 城市 [城市…]
      lumora --watch [--every 分钟] [--notify 级别] [--json] [--source 来源] [--] 城市 [城市…]
      lumora --tray [--every 分钟] [--notify 级别] [--source 来源] [--] 城市

不带城市名称时打开查询窗口（需要显示器）。带城市名称时，在命令行查询每个城市当前的
PM2.5 空气质量指数：不显示窗口，也不需要显示器，可在脚本、面板和定时任务中使用。
每个城市输出一行，按给出的顺序；最多同时打开 4 个页面。城市名称最多 %2 个字；
以“-”开头的城市名称写在 -- 之后，例如 lumora -- -北京。
搜索页面没有读数时（人机验证、没有结果、出错、超时），同时问全国城市空气质量实时发布平台
（中国环境监测总站）和 Open-Meteo：国控站点按时给出读数时用它（城市各站的均值；不是城市的
区县取 15 公里内站点的均值），否则用 Open-Meteo 的 %3 %4（约 25 公里网格）。
指数按 HJ 633-2026 算出。Open-Meteo 的数据来自 %5（%6）；平台没有公布许可。

选项：
  -h, --help                   显示本帮助后退出
  -v, --version                显示版本后退出
      --json                   每个城市输出一行 JSON（JSON Lines），没有读数的城市也有一行
      --trend                  再向 Open-Meteo 查询过去和未来 24 小时的空气趋势，
                               每个城市在读数后输出一行色块图、时间刻度和说明
      --search-host 主机[:端口]
                               本次运行使用的搜索网站（默认 %1），窗口也使用它；
                               IPv6 地址写在方括号里，如 [::1]:8765；浏览器引擎拒绝的
                               受限端口（如 25、6000、6667）不能用
      --source 来源            auto（默认：搜索页面；没有读数时同时问国控站点
                               和 Open-Meteo）、search（只用搜索页面）、
                               stations（只用国控站点）或 open-meteo（只用
                               Open-Meteo），窗口也使用它
      --open-meteo-geocoding 地址, --open-meteo-air-quality 地址
                               本次运行使用的 Open-Meteo 地名和空气质量服务地址
                               （http 或 https，用于本机测试服务器）
      --stations-feed 地址     本次运行使用的国控站点数据地址（同上）
      --watch                  一直监视：现在查询一次，之后每小时第 40 分钟（北京时间）
                               再查询；每轮按给出的顺序输出每个城市的一行（用 --json 时
                               每条记录带 round 和 next），查询失败在标准错误输出说明并继续；
                               Ctrl+C 结束
      --tray                   在系统托盘显示一个城市的读数（需要显示器和托盘）：
                               图标是级别颜色的放大镜和指数，提示是状态栏的那句话；
                               按 --watch 的时间表更新，菜单有立即刷新、趋势、
                               打开 Lumora 和退出
      --every 分钟             与 --watch 或 --tray 一起用：每隔这么多分钟查询一次
                               （10 到 1440）
      --notify 级别            与 --watch 或 --tray 一起用：城市的级别升到这一级
                               （1 到 6）或以上时发一条桌面通知，降回这一级以下时再发一条

退出状态：
  0    每个城市都查到了读数
  1    有城市没有读数（或用 --trend 时没有趋势），或无法加载浏览器引擎；不带城市名称而没有显示器；
       或用 --tray 而桌面上没有系统托盘
  2    用法错误
  130  被 Ctrl+C 中断
  143  被 SIGTERM 结束（如 --watch 由系统结束）

示例：
  lumora 北京 上海
  lumora --json 成都 | jq -r .aqi
  lumora --source open-meteo 北京
  lumora --source stations 北京
  lumora --trend 北京
  lumora --watch --notify 4 北京 上海)"_s.arg(QString::fromUtf16(LumoraConfig::SearchHost),
        QString::number(CityName::MaxLength), OpenMeteoCredit::Model, OpenMeteoCredit::Estimate,
        OpenMeteoCredit::Site, OpenMeteoCredit::Licence);
}

QString versionText()
{
    return u"Lumora %1"_s.arg(QString::fromUtf16(LumoraConfig::Version));
}

QString usageHint()
{
    return CommandLineSentences::usageHint();
}

int refuseWindowWithoutDisplay()
{
    printError(CommandLineSentences::noDisplay());
    return NoDisplay;
}

int refuse(const QString &why)
{
    printError(why);
    return SomeCityUnread;
}

namespace {

// As coreutils do: output that could not be written is an error, said on stderr.
int withWriteErrors(int status)
{
    if (stdoutError == 0)
        return status;
    printError(CommandLineSentences::stdoutUnwritable(QString::fromLocal8Bit(std::strerror(stdoutError))));
    return status == EveryCityRead ? SomeCityUnread : status;
}

int runRequest(const Request &request, int &argc, char **argv, const DesktopParts &desktop)
{
    switch (request.action) {
    case Request::Action::Help:
        print(stdout, helpText());
        return EveryCityRead;
    case Request::Action::Version:
        print(stdout, versionText());
        return EveryCityRead;
    case Request::Action::UsageError:
        printError(request.error);
        print(stderr, usageHint());
        return UsageError;
    case Request::Action::LookUp:
        return lookUp(request, argc, argv, desktop);
    case Request::Action::Watch:
        return WatchRun::run(request, argc, argv, desktop.notifier);
    case Request::Action::Tray:
    case Request::Action::Window:
        break;
    }
    return EveryCityRead;
}

} // namespace

int run(const Request &request, int &argc, char **argv, const DesktopParts &desktop)
{
    return withWriteErrors(runRequest(request, argc, argv, desktop));
}

} // namespace CommandLine
