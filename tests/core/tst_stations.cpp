// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LookupResult.h"
#include "LookupSettings.h"
#include "MeteoServer.h"
#include "NetworkTransport.h"
#include "SourceRace.h"
#include "StationServer.h"
#include "StationsClient.h"
#include "StationsSource.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Outcome = LookupResult::Outcome;
using Source = LookupResult::Source;

// The program's transport, linked here rather than loaded from its plugin.
TransportSource qtNetwork()
{
    // Each call makes a new transport, which the caller owns. The QString pointer stays unnamed
    // because nothing is reported through it here.
    return [](QString *) { return std::make_unique<NetworkTransport>(); };
}

// An HTTP proxy on 127.0.0.1 that tunnels what it is asked to (CONNECT) and records each
// request's first line.
class TunnelProxy : public QTcpServer
{
public:
    // Grows by one when a request's head is complete. What passes through an open tunnel is not
    // recorded, so a lookup that stays inside its tunnel adds its CONNECT line and nothing else.
    QStringList requestLines;

    TunnelProxy()
    {
        // Port 0 lets the system pick a free port, so that tests running side by side do not
        // collide. address() reads the port chosen.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting clients, hence the loop.
            while (QTcpSocket *client = nextPendingConnection())
                connect(client, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
        });
    }
    QString address() const { return u"http://127.0.0.1:%1"_s.arg(serverPort()); }

private:
    // Handles a client in two stages. Until its head is complete the bytes are collected and read
    // as a proxy request; once a CONNECT has been accepted they are passed to the target without a
    // look at them.
    void onReadyRead(QTcpSocket *client)
    {
        if (QTcpSocket *target = m_tunnels.value(client)) {
            target->write(client->readAll());
            return;
        }
        // A head may arrive in pieces. They are gathered for each client until the blank line that
        // ends it; before that nothing is answered.
        m_heads[client] += client->readAll();
        const QByteArray head = m_heads[client];
        if (!head.contains("\r\n\r\n"))
            return;
        const QString line = QString::fromLatin1(head.left(head.indexOf("\r\n")));
        requestLines.append(line);
        const QStringList parts = line.split(u' ');
        // Anything but CONNECT is refused with 403, so a request sent to the proxy in the clear
        // cannot give a reading. value(0) also copes with an empty line, where an index would not.
        if (parts.value(0) != u"CONNECT"_s) {
            client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        const QStringList hostPort = parts.value(1).split(u':');
        // The target is a child of the client's socket and is deleted with it.
        auto *target = new QTcpSocket(client);
        m_tunnels.insert(client, target);
        // The client hears 200 only once the target is connected. It begins its TLS handshake on
        // that answer, so there has to be a connection to carry it.
        connect(target, &QTcpSocket::connected, client,
            [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
        // The client is the context object of these connections, so they end when it is deleted
        // and the lambdas do not write to a dead socket.
        connect(
            target, &QTcpSocket::readyRead, client, [client, target] { client->write(target->readAll()); });
        // disconnectFromHost sends what is still waiting before it closes, so the end of an answer
        // is not lost when the target hangs up first.
        connect(target, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        target->connectToHost(hostPort.value(0), hostPort.value(1).toUShort());
    }
    QHash<QTcpSocket *, QByteArray> m_heads;
    // From client to target. An entry here is what moves onReadyRead on to its second stage.
    QHash<QTcpSocket *, QTcpSocket *> m_tunnels;
};

const char *const ProxyVariables[] = {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
    "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"};

} // namespace

class TestStations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these two by name: initTestCase runs once before the first test, init before
    // each test and each row of its data.
    void initTestCase();
    void init();

    void feedFailures_data();
    void feedFailures();
    void places_data();
    void places();
    void oneDownloadServesFortyCities();
    void nextHourAsksAgain();
    void race_data();
    void race();
    void proxy();

private:
    LookupSettings settingsFor(const StationServer &stations, const MeteoServer &meteo) const;
    // Runs one fetch to its answer, which never comes from within the call.
    LookupResult fetch(SecondSource &source, const QString &city);
};

void TestStations::initTestCase()
{
    // Has to come before the first connection: the tests expect the Trusted certificate to pass
    // the check that the Untrusted one fails in feedFailures.
    StationServer::trustInThisProcess();
}

void TestStations::init()
{
    // The machine's own proxy settings must not decide where these requests go.
    for (const char *name : ProxyVariables)
        qunsetenv(name);
}

// Points all three addresses at the local servers, so that no lookup leaves the machine. A test
// that needs other sources or a shorter limit changes the settings it gets back.
LookupSettings TestStations::settingsFor(const StationServer &stations, const MeteoServer &meteo) const
{
    LookupSettings settings;
    settings.sources = LookupSettings::Sources::Stations;
    settings.stationsFeed = QUrl(stations.feed());
    settings.geocoding = QUrl(meteo.geocoding());
    settings.airQuality = QUrl(meteo.airQuality());
    return settings;
}

LookupResult TestStations::fetch(SecondSource &source, const QString &city)
{
    std::optional<LookupResult> answer;
    // Counts the answers, since a source must give exactly one. The callback refers to these
    // locals, so an answer that came after fetch() had returned would write to variables that are
    // gone.
    int calls = 0;
    source.fetch(city, [&](const LookupResult &result) {
        answer = result;
        ++calls;
    });
    // The checks sit in lambdas because the macros leave a failed function with a plain return,
    // which does not compile in one that returns a LookupResult. A failure is recorded and ends
    // the lambda only; fetch() goes on.
    [&] { QCOMPARE(calls, 0); }();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 15000); }();
    // The event loop keeps running during this wait, so a second answer would arrive and be
    // counted below.
    QTest::qWait(20); // nothing more comes
    [&] { QCOMPARE(calls, 1); }();
    // After a timeout the caller gets a default result and not the value of an empty optional.
    return answer.value_or(LookupResult());
}

// The macro specialises a template of Qt's and so has to stand at global scope, outside the
// namespace above.
Q_DECLARE_METATYPE(StationServer::Answer)
Q_DECLARE_METATYPE(LookupResult::Outcome)

void TestStations::feedFailures_data()
{
    QTest::addColumn<QString>("server"); // running, closed, untrusted
    QTest::addColumn<StationServer::Answer>("answer");
    QTest::addColumn<int>("hoursOld");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message"); // "%1" the server's host

    using A = StationServer::Answer;
    // Wraps the reasons that StationFeed::read gives, in the same words as in its own tests.
    const auto unread = [](const QString &why) { return u"国控站点平台的回答无法读取（%1）。"_s.arg(why); };
    QTest::newRow("HTML with status 200")
        << u"running"_s << A::Html << 0 << Outcome::NoReading << unread(u"平台返回了网页，不是数据"_s);
    QTest::newRow("cut short") << u"running"_s << A::Malformed << 0 << Outcome::NoReading
                               << unread(u"不是 JSON"_s);
    QTest::newRow("another shape") << u"running"_s << A::OtherShape << 0 << Outcome::NoReading
                                   << unread(u"不是站点列表"_s);
    QTest::newRow("more than 4,096 rows")
        << u"running"_s << A::TooManyRows << 0 << Outcome::NoReading << unread(u"超过 4096 个站点"_s);
    // A sentence of its own, not wrapped by unread, although the outcome is the same as for the
    // faults of reading.
    QTest::newRow("more than 4 MiB") << u"running"_s << A::TooLarge << 0 << Outcome::NoReading
                                     << u"国控站点平台的回答过大（超过 4 MiB），无法读取。"_s;
    QTest::newRow("503") << u"running"_s << A::ServerError << 0 << Outcome::HttpError
                         << u"国控站点平台返回错误 503。"_s;
    // The 1 in the message is the limit that feedFailures() sets for this row.
    QTest::newRow("never answers") << u"running"_s << A::Never << 0 << Outcome::TimedOut
                                   << u"国控站点平台没有在 1 秒内回答。"_s;
    // The server runs, but the lookup is sent to a closed port, so the answer in this row is not
    // used.
    QTest::newRow("refused") << u"closed"_s << A::Feed << 0 << Outcome::Unreachable
                             << u"无法连接国控站点平台（服务器 %1 拒绝了连接）。"_s;
    QTest::newRow("a certificate nobody trusts") << u"untrusted"_s << A::Feed << 0 << Outcome::Unreachable
                                                 << u"无法连接国控站点平台（服务器 %1 的证书有问题）。"_s;
    // The answer arrives and reads well; its age alone is the failure. Four hours are past the
    // limit of three.
    QTest::newRow("an hour 4 hours old") << u"running"_s << A::Feed << 4 << Outcome::NoReading
                                         << u"国控站点平台的数据停在 %2，已超过 3 小时，不是当前读数。"_s;
}

void TestStations::feedFailures()
{
    QFETCH(QString, server);
    QFETCH(StationServer::Answer, answer);
    QFETCH(int, hoursOld);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);

    // A "closed" server has the Trusted certificate too; what fails there is the port.
    StationServer stations(server == u"untrusted"_s ? StationServer::Certificate::Untrusted
                                                    : StationServer::Certificate::Trusted);
    stations.setAnswer(answer);
    // Moves the published hour back, by 4 * 3600 s in the row for old data and by nothing in the
    // others.
    stations.setHour(stations.hour().addSecs(-3600 * hoursOld));
    MeteoServer meteo;
    LookupSettings settings = settingsFor(stations, meteo);
    // A short limit for the platform that never answers; the others have the program's own (a
    // sanitizer build reads a feed of 4,097 rows slowly).
    if (answer == StationServer::Answer::Never)
        settings.stationsTimeLimit = 1s;
    QString host = stations.host();
    if (server == u"closed"_s) {
        // The message names the address that was tried, so the expected host changes together with
        // the port in the settings.
        host = u"127.0.0.1:%1"_s.arg(PageServer::closedPort());
        settings.stationsFeed.setPort(host.section(u':', 1).toInt());
    }
    // Starts empty and is passed by reference: forSettings puts the client for the feed into it,
    // and later calls given the same pointer share that client.
    std::shared_ptr<StationsClient> feed;
    const std::unique_ptr<SecondSource> source = SourceRace::forSettings(settings, qtNetwork(), feed);
    const LookupResult result = fetch(*source, u"北京"_s);
    QCOMPARE(result.outcome, outcome);
    QString expected = message;
    // arg() fills the lowest marker present, so the hour goes to %2 although this message has no
    // %1.
    if (hoursOld)
        expected = message.arg(stations.hour().toString(u"M月d日 HH:mm"_s));
    else if (message.contains(u"%1"_s))
        expected = message.arg(host);
    QCOMPARE(result.message, expected);
    QVERIFY(result.line.isEmpty());
    QVERIFY(!result.index);
    QCOMPARE(result.source, Source::Stations);
    // A failure is told twice, as the message of the result and as the entry of the one source
    // that was asked. The two must agree.
    QCOMPARE(result.unread.size(), 1);
    QCOMPARE(result.unread.constFirst().message, expected);
    // Nothing but the feed was asked for: a failure asks no geocoding.
    QCOMPARE(meteo.requestsFor(u"/v1/search"_s).size(), 0);
}

void TestStations::places_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("line"); // empty: no reading
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stations");
    QTest::addColumn<int>("geocoded"); // requests to geocoding

    QTest::newRow("a city, the feed's name with 市")
        << u"北京"_s
        << u"北京空气质量指数：110 轻度污染 首要污染物 PM2.5 PM2.5：70 PM10：80（国控站点 12 个均值，%1）"_s
        << u"北京：110，3级 轻度。敏感人群减少体力消耗大的户外活动。"_s << 12 << 0;
    // The line and the message name the city as it was typed, with 市, and not as the feed has it.
    QTest::newRow("a name with 市, the feed's without")
        << u"广州市"_s << u"广州市空气质量指数：32 优 PM2.5：22 PM10：32（国控站点 4 个均值，%1）"_s
        << u"广州市：32，1级 优。参加户外活动呼吸清新空气。"_s << 4 << 0;
    // The city is listed, so the lookup ends there and no geocoding is asked, unlike for a name
    // the feed does not know.
    QTest::newRow("stations without figures")
        << u"呼和浩特"_s << QString() << u"呼和浩特的国控站点这一小时没有读数。"_s << 0 << 0;
    // 北 begins 北京 but does not match it. The name therefore goes to geocoding as a place, which
    // costs one request and finds nothing.
    QTest::newRow("part of a name is no city, nor a place")
        << u"北"_s << QString() << u"国控站点不覆盖北（Open-Meteo 没有找到这个地方）。"_s << 0 << 1;
    // Placed north of 北京's stations: the nine of its northern three rows are within 15 km (the
    // farthest 13.8 km), the three of its southern row 16.7 km away; their PM2.5 71, PM10 81.
    QTest::newRow("a district with stations within 15 km")
        << u"朝阳区"_s
        << u"朝阳区空气质量指数：110 轻度污染 首要污染物 PM2.5 PM2.5：71 PM10：81（国控站点 9 个，14 km 内均值，%1）"_s
        << u"朝阳区：110，3级 轻度。敏感人群减少体力消耗大的户外活动。"_s << 9 << 1;
    // Geocoding does find this one, at 38.50 N, 115.00 E, so the reason given is the distance to
    // the stations and not an unknown name.
    QTest::newRow("a county with none")
        << u"某县"_s << QString() << u"国控站点不覆盖某县（15 公里内没有站点）。"_s << 0 << 1;
    // The typed name must not be searched for markers. With one arg() call after another, the
    // second would put its text in place of the %2 inside the name.
    QTest::newRow("a county typed with %2, as typed")
        << u"%2县"_s << QString() << u"国控站点不覆盖%2县（15 公里内没有站点）。"_s << 0 << 1;
    QTest::newRow("outside the mainland")
        << u"香港"_s << QString() << u"国控站点不覆盖香港（Open-Meteo 没有找到这个地方）。"_s << 0 << 1;
}

void TestStations::places()
{
    QFETCH(QString, city);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QFETCH(int, stations);
    QFETCH(int, geocoded);

    StationServer platform;
    MeteoServer meteo;
    meteo.setPlace(u"朝阳区"_s, 40.05, 116.34);
    meteo.setPlace(u"某县"_s, 38.50, 115.00);
    meteo.setPlace(u"%2县"_s, 38.50, 115.00);
    // Geocoding keeps to China: 香港 is no place (MeteoServer knows nobody not set).
    std::shared_ptr<StationsClient> feed;
    const std::unique_ptr<SecondSource> source =
        SourceRace::forSettings(settingsFor(platform, meteo), qtNetwork(), feed);
    const LookupResult result = fetch(*source, city);
    const QString hour = platform.hour().toString(u"HH:mm"_s);
    // An empty line is compared as it is, because arg() on a text without a marker prints a
    // warning.
    QCOMPARE(result.line, line.isEmpty() ? QString() : line.arg(hour));
    QCOMPARE(result.message, message);
    QCOMPARE(result.source, Source::Stations);
    // A result without a reading may hold no count, which the table writes as 0.
    QCOMPARE(result.stations.value_or(0), stations);
    QCOMPARE(meteo.requestsFor(u"/v1/search"_s).size(), geocoded);
    // The model's figures are not asked for: the stations alone.
    QCOMPARE(meteo.requestsFor(u"/v1/air-quality"_s).size(), 0);
    if (!line.isEmpty()) {
        QCOMPARE(result.outcome, Outcome::Reading);
        QCOMPARE(result.observed, platform.hour());
        // Checked apart from the hour, as equal times may still differ in their zone.
        QCOMPARE(result.observed.offsetFromUtc(), 8 * 3600);
    }
    // Asked as the platform's own pages ask it.
    const PageServer::Request asked =
        platform.requestsFor(u"/HourChangesPublish/GetAllAQIPublishLive"_s).value(0);
    QVERIFY(asked.post);
    QCOMPARE(asked.header("X-Requested-With"), "XMLHttpRequest");
    QCOMPARE(asked.header("Referer"), u"https://%1/StationPublish/Index"_s.arg(platform.host()).toLatin1());
}

void TestStations::oneDownloadServesFortyCities()
{
    StationServer platform;
    platform.setDelay(200ms); // the cities are all asked while the download is under way
    MeteoServer meteo;
    // Shared by the forty sources. The first forSettings fills it and the others find it filled;
    // with a pointer for each source there would be a download for each.
    std::shared_ptr<StationsClient> feed;
    const LookupSettings settings = settingsFor(platform, meteo);
    std::vector<std::unique_ptr<SecondSource>> sources;
    // Has its full size before the first request. Each callback writes to its own index, so the
    // order in which the answers come does not matter.
    QList<std::optional<LookupResult>> results(40);
    const QStringList cities{u"北京"_s, u"上海"_s, u"广州"_s, u"娄底"_s};
    for (qsizetype i = 0; i < results.size(); ++i) {
        sources.push_back(SourceRace::forSettings(settings, qtNetwork(), feed));
        sources.back()->fetch(
            cities[i % cities.size()], [&results, i](const LookupResult &r) { results[i] = r; });
    }
    // Waits for all forty, ten for each city, and keeps the event loop running meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(results.cbegin(), results.cend(), [](const auto &r) { return r.has_value(); }), 15000);
    for (qsizetype i = 0; i < results.size(); ++i) {
        QCOMPARE(results[i]->outcome, Outcome::Reading);
        QVERIFY(results[i]->line.startsWith(cities[i % cities.size()] + u"空气质量指数："_s));
    }
    // And one asked afterwards, in the same hour, is served from memory.
    QCOMPARE(fetch(*sources.front(), u"上海"_s).outcome, Outcome::Reading);
    // Counted at both ends: the requests the platform received and the downloads the client says
    // it made.
    QCOMPARE(platform.downloads(), 1);
    QCOMPARE(feed->downloads(), 1);
}

void TestStations::nextHourAsksAgain()
{
    // The window's case: the feed of an hour serves until the next one is due, then it is asked
    // again, once.
    StationServer platform;
    MeteoServer meteo;
    std::shared_ptr<StationsClient> feed;
    const LookupSettings settings = settingsFor(platform, meteo);
    const std::unique_ptr<SecondSource> source = SourceRace::forSettings(settings, qtNetwork(), feed);
    // The test's own clock, 40 minutes past the published hour. The client reads it by reference,
    // so each assignment below moves its time without any waiting.
    QDateTime now = platform.hour().addSecs(40 * 60);
    // Possible only after forSettings, which creates the client.
    feed->setClock([&now] { return now; });
    QCOMPARE(fetch(*source, u"北京"_s).outcome, Outcome::Reading);
    now = now.addSecs(40 * 60); // 1 h 20 min after the hour: its next is not due
    QCOMPARE(fetch(*source, u"北京"_s).outcome, Outcome::Reading);
    QCOMPARE(platform.downloads(), 1);
    now = now.addSecs(20 * 60); // 1 h 40 min: superseded
    // The platform moves on as well; otherwise the second download would bring the old hour again.
    platform.setHour(platform.hour().addSecs(3600));
    const LookupResult next = fetch(*source, u"北京"_s);
    QCOMPARE(next.observed, platform.hour());
    QCOMPARE(platform.downloads(), 2);
    // Another city in the new hour, served by the download just made: the count stays at 2.
    QCOMPARE(fetch(*source, u"上海"_s).outcome, Outcome::Reading);
    QCOMPARE(platform.downloads(), 2);
}

void TestStations::race_data()
{
    QTest::addColumn<StationServer::Answer>("stationsAnswer");
    QTest::addColumn<int>("stationsDelay"); // ms before the platform answers
    QTest::addColumn<MeteoServer::Answer>("meteoAnswer");
    QTest::addColumn<QString>("source"); // whose reading: stations, open-meteo; empty: none
    QTest::addColumn<QStringList>("unread"); // the sources that said why they gave none
    // Chosen around the 1500 ms that race() allows the stations. A row that has to wait for that
    // limit gets 2500, the others 2000.
    QTest::addColumn<int>("atMostMs"); // the answer comes within

    using S = StationServer::Answer;
    using M = MeteoServer::Answer;
    QTest::newRow("both read: the stations")
        << S::Feed << 0 << M::Reading << u"stations"_s << QStringList() << 2000;
    // The model answers first but is held back: 600 ms is within the stations' 1500, and their
    // reading is preferred.
    QTest::newRow("the model first, the stations within their limit")
        << S::Feed << 600 << M::Reading << u"stations"_s << QStringList() << 2000;
    // A failure of the stations is known before their limit, so the model's reading need not wait
    // for it.
    QTest::newRow("the stations fail: the model")
        << S::Html << 0 << M::Reading << u"open-meteo"_s << QStringList{u"stations"_s} << 2000;
    QTest::newRow("the stations never answer: the model at their limit")
        << S::Never << 0 << M::Reading << u"open-meteo"_s << QStringList{u"stations"_s} << 2500;
    // The model's failure is not listed, since the preferred source gave a reading.
    QTest::newRow("the stations read, the model fails")
        << S::Feed << 0 << M::NoSuchPlace << u"stations"_s << QStringList() << 2000;
    // The order counts: the stations come first, and the message joins the two reasons in the same
    // order.
    QTest::newRow("neither") << S::ServerError << 0 << M::Html << QString()
                             << QStringList{u"stations"_s, u"open-meteo"_s} << 2000;
}

void TestStations::race()
{
    QFETCH(StationServer::Answer, stationsAnswer);
    QFETCH(int, stationsDelay);
    QFETCH(MeteoServer::Answer, meteoAnswer);
    QFETCH(QString, source);
    QFETCH(QStringList, unread);
    QFETCH(int, atMostMs);

    StationServer platform;
    platform.setAnswer(stationsAnswer);
    platform.setDelay(std::chrono::milliseconds(stationsDelay));
    MeteoServer meteo;
    meteo.set(u"北京"_s, meteoAnswer);
    LookupSettings settings = settingsFor(platform, meteo);
    settings.sources = LookupSettings::Sources::Auto;
    // Longer than the 600 ms of the slow row, and short enough that the row without an answer ends
    // soon.
    settings.stationsTimeLimit = 1500ms;
    std::shared_ptr<StationsClient> feed;
    const std::unique_ptr<SecondSource> race = SourceRace::forSettings(settings, qtNetwork(), feed);
    QElapsedTimer clock;
    clock.start();
    const LookupResult result = fetch(*race, u"北京"_s);
    // The time includes the 20 ms that fetch() waits for a second answer.
    QVERIFY2(clock.elapsed() < atMostMs, qPrintable(QString::number(clock.elapsed())));
    // Both were asked at once.
    QCOMPARE(platform.downloads(), 1);
    // The search request belongs to the model. The stations know 北京 by name and need no geocoding,
    // so one request shows that the model was asked.
    QCOMPARE(meteo.requestsFor(u"/v1/search"_s).size(), 1);
    QStringList said;
    for (const LookupResult::Unread &u : result.unread)
        said << LookupResult::sourceWord(u.source);
    QCOMPARE(said, unread);
    if (source.isEmpty()) {
        QCOMPARE(result.outcome == Outcome::Reading, false);
        // Both entries exist here: the comparison of the sources above has already ended the test
        // if they do not.
        QCOMPARE(result.message, result.unread[0].message + u' ' + result.unread[1].message);
        return;
    }
    QCOMPARE(result.outcome, Outcome::Reading);
    QCOMPARE(LookupResult::sourceWord(result.source), source);
    QVERIFY(result.line.startsWith(u"北京空气质量指数："_s));
    // The line itself has to say where its figures come from, as measured values and a model's
    // estimate read alike otherwise.
    QVERIFY(result.line.contains(
        source == u"stations"_s ? u"（国控站点 12 个均值，"_s : u"（Open-Meteo 模型估算，"_s));
}

void TestStations::proxy()
{
    // Through the proxy the system names, the platform's own certificate checked at the end of
    // the tunnel.
    TunnelProxy proxy;
    StationServer platform;
    MeteoServer meteo;
    // Set after init() has cleared the environment and before the source is made. It is the
    // variable for https addresses, which the feed has.
    qputenv("https_proxy", proxy.address().toLatin1());
    std::shared_ptr<StationsClient> feed;
    const std::unique_ptr<SecondSource> source =
        SourceRace::forSettings(settingsFor(platform, meteo), qtNetwork(), feed);
    const LookupResult result = fetch(*source, u"北京"_s);
    QCOMPARE(result.outcome, Outcome::Reading);
    // Exactly one tunnel, to the platform's host and port: 北京 is in the feed, so no request to
    // geocoding follows.
    QCOMPARE(proxy.requestLines, QStringList{u"CONNECT %1 HTTP/1.1"_s.arg(platform.host())});
    QCOMPARE(platform.downloads(), 1);
}

// The event loop of the QCoreApplication made here lets TunnelProxy answer in the same thread
// while fetch() waits.
QTEST_GUILESS_MAIN(TestStations)
#include "tst_stations.moc"
