// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityLevel.h"
#include "ChinaAqi.h"
#include "NetworkTransport.h"
#include "OpenMeteo.h"
#include "OpenMeteoClient.h"
#include "PageServer.h"

#include <QDir>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Outcome = OpenMeteoClient::Answer::Outcome;
using FaultKind = OpenMeteo::Fault::Kind;

namespace {

// A geocoding answer for 北京 as the service once gave it: a namesake village ranked first.
const QByteArray BeijingVillageFirst = R"({"results": [
  {"id": 1, "name": "北京", "latitude": 24.1, "longitude": 104.3, "feature_code": "PPL",
   "country_code": "CN", "admin1": "云南省", "population": 0},
  {"id": 2, "name": "北京", "latitude": 39.9075, "longitude": 116.39723, "feature_code": "PPLC",
   "country_code": "CN", "admin1": "北京市", "population": 11716620}
 ], "generationtime_ms": 0.6})";

// Wraps one JSON object in the envelope of a current-hour answer. The argument must be a complete
// object with its own braces, because only the envelope's closing brace is added here. The offset
// of 28800 seconds is eight hours, which is why the expected times below end in +08:00.
QByteArray currentAnswer(const QByteArray &current)
{
    return R"({"latitude": 39.9, "longitude": 116.4, "utc_offset_seconds": 28800, "timezone": "Asia/Shanghai",
 "current_units": {"pm2_5": "μg/m³", "carbon_monoxide": "μg/m³"}, "current": )" +
        current + "}";
}

const QByteArray BeijingNoon = currentAnswer(R"({"time": "2026-12-16T12:00", "interval": 3600, "pm2_5": 50.0,
 "pm10": 80.0, "ozone": 40.0, "nitrogen_dioxide": 30.0, "sulphur_dioxide": 8.0, "carbon_monoxide": 500.0})");

// Stands in for a body that is not JSON at all, such as a network's login page. The rows serve it
// both with status 200 and with 503, which must end in different outcomes.
const QByteArray HtmlPage =
    "<!DOCTYPE html><html><head><title>Wi-Fi 登录</title></head><body>请先登录</body></html>";

// Concentrations as one list, in the order of ChinaAqi::Pollutant; NaN for none.
QList<double> figures(const ChinaAqi::Concentrations &values)
{
    // The order matters: test rows list their expected values by position, and current() takes
    // element 0 as the PM2.5 figure for its failure message.
    QList<double> out;
    for (const auto pollutant :
        {ChinaAqi::Pollutant::PM2_5, ChinaAqi::Pollutant::PM10, ChinaAqi::Pollutant::O3,
            ChinaAqi::Pollutant::NO2, ChinaAqi::Pollutant::SO2, ChinaAqi::Pollutant::CO})
        out.append(ChinaAqi::valueOf(values, pollutant).value_or(qQNaN()));
    return out;
}

// Compares two lists where NaN means "no value". NaN is unequal even to itself, so both sides are
// first checked for being NaN alike, and only real figures go to qFuzzyCompare. That comparison is
// relative, so an expected 0 is matched only by an exact 0.
bool sameFigures(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::isnan(a[i]) != std::isnan(b[i]) || (!std::isnan(a[i]) && !qFuzzyCompare(a[i], b[i])))
            return false;
    return true;
}

// Marks an absent pollutant in the rows, which hold plain doubles and so cannot hold an empty
// optional.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

// An HTTP proxy on 127.0.0.1 that records each request's first line. It answers a plain
// request for either service itself, and refuses a tunnel (CONNECT), so nothing goes further.
class RecordingProxy : public QTcpServer
{
public:
    // In order of arrival, refused tunnels included, so an empty list proves that no complete
    // request head came to the proxy.
    QStringList requestLines;
    QHash<QString, QByteArray> answers; // by path

    RecordingProxy()
    {
        // Port 0 lets the system pick a free one, so tests running side by side do not collide.
        // address() depends on this having happened, since it asks for the port actually given.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so all of them
            // are taken before returning to the event loop.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            }
        });
    }
    QString address() const { return u"http://127.0.0.1:%1"_s.arg(serverPort()); }

private:
    // Collects a request's head, records its first line and then answers or refuses. It runs once
    // per arriving chunk and does nothing visible until the head is complete.
    void onReadyRead(QTcpSocket *socket)
    {
        // TCP may deliver a head in pieces, so the bytes are kept per connection between calls.
        // The lookup creates an empty entry for a connection seen for the first time.
        QByteArray &head = m_heads[socket];
        head += socket->readAll();
        // The blank line ends the head. Until it has come, the first line may itself be cut short.
        if (!head.contains("\r\n\r\n"))
            return;
        const QString line = QString::fromLatin1(head.left(head.indexOf("\r\n")));
        // Emptied so that a further request on the same connection starts afresh. The first line
        // was copied out just above, so it is not affected.
        head.clear();
        requestLines.append(line);
        const QStringList parts = line.split(u' ');
        const QUrl target(parts.value(1));
        if (parts.value(0) == "GET"_L1 && answers.contains(target.path())) {
            PageServer::reply(socket, 200, "application/json", answers.value(target.path()));
        } else {
            // Reached by CONNECT and by a GET for a path with no prepared answer. The empty body
            // and the closing connection leave the client nothing to wait for.
            socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        }
    }
    // The bytes received so far of each connection's current request.
    QHash<QTcpSocket *, QByteArray> m_heads;
};

// The threads this process has now.
qsizetype threadCount()
{
    // Linux keeps one directory per live thread here, named by thread id, so counting the entries
    // without "." and ".." counts the threads.
    return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Both spellings are listed because programs differ in which they read; leaving one set could
// still redirect the tests' requests.
const char *const ProxyVariables[] = {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
    "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"};

} // namespace

// The client and proxy rows use Outcome itself as a column type. The reader rows carry a fault's
// kind as an int instead, since there -1 has to stand for "no fault".
Q_DECLARE_METATYPE(FaultKind)
Q_DECLARE_METATYPE(Outcome)

class TestOpenMeteo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once before all tests, and init() before each test and each of its data
    // rows.
    void initTestCase();
    void init();

    void addresses();
    // QTest pairs the slots by name: place_data() fills a table, then place() runs once for each
    // row. The same holds for the other pairs.
    void place_data();
    void place();
    void current_data();
    void current();
    void hourly_data();
    void hourly();
    void line_data();
    void line();

    void client_data();
    void client();
    void trend();
    void timeLimitCoversBothRequests();
    void newFetchReplacesTheOneUnderWay();
    void abandonDropsTheAnswer();
    void nextFetchFromTheAnswer();
    void proxy_data();
    void proxy();
    void withoutTransport();
    void refusedServerNamedAsWritten_data();
    void refusedServerNamedAsWritten();
    // QTest runs the slots in the order they are declared, so this one has to stay at the end of
    // the list.
    void noThreadOutlivesTheTransports();

private:
    // Runs one fetch to its answer; the answer never comes from within the call.
    OpenMeteoClient::Answer fetch(
        OpenMeteoClient &client, const QString &city, OpenMeteo::Span span = OpenMeteo::Span::Current);
    OpenMeteoClient::Endpoints endpointsOf(const PageServer &server) const;

    // Taken in initTestCase() before any client exists, and compared by
    // noThreadOutlivesTheTransports().
    qsizetype m_threadsAtStart = 0;
};

// The program's transport, linked here rather than loaded from its plugin.
TransportSource qtNetwork()
{
    // This maker cannot report a failure, so it ignores the error string; withoutTransport()
    // passes a maker that does use it.
    return [](QString *) { return std::make_unique<NetworkTransport>(); };
}

void TestOpenMeteo::initTestCase()
{
    // The machine's own proxy settings must not decide where these requests go.
    for (const char *name : ProxyVariables)
        qunsetenv(name);
    // Must be counted before the first transport is made, or a thread belonging to one would be
    // taken for part of the baseline.
    m_threadsAtStart = threadCount();
}

void TestOpenMeteo::init()
{
    // proxy() sets these variables for its rows. Clearing them here keeps one row's setting from
    // reaching the next row or a later test.
    for (const char *name : ProxyVariables)
        qunsetenv(name);
}

// Both services are played by the same local server and told apart by path alone.
OpenMeteoClient::Endpoints TestOpenMeteo::endpointsOf(const PageServer &server) const
{
    return {QUrl(u"http://%1/v1/search"_s.arg(server.host())),
        QUrl(u"http://%1/v1/air-quality"_s.arg(server.host()))};
}

// Starts a fetch, runs the event loop until the answer comes, and checks that it came exactly once
// and left the client idle. If none comes within 15 seconds the test is marked failed and an empty
// Answer is returned.
OpenMeteoClient::Answer TestOpenMeteo::fetch(
    OpenMeteoClient &client, const QString &city, OpenMeteo::Span span)
{
    std::optional<OpenMeteoClient::Answer> answer;
    int calls = 0;
    const auto done = [&](const OpenMeteoClient::Answer &a) {
        answer = a;
        ++calls;
    };
    if (span == OpenMeteo::Span::Current)
        client.fetchCurrent(city, done);
    else
        client.fetchTrend(city, done);
    // A failing QVERIFY executes a bare "return;", which would not compile in a function that
    // returns a value, hence the lambda. The return then leaves only the lambda: the test is
    // marked failed but this function carries on, so a caller that must stop has to ask
    // QTest::currentTestFailed().
    [&] { QVERIFY(!answer); }();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 15'000); }();
    // One answer per fetch.
    QTest::qWait(50);
    // The pause before this gives a second, mistaken call the time to arrive and be counted.
    [&] { QCOMPARE(calls, 1); }();
    [&] { QVERIFY(!client.busy()); }();
    return answer.value_or(OpenMeteoClient::Answer());
}

void TestOpenMeteo::addresses()
{
    // The city holds a space, "&" and "=". Unless they are encoded, "x=1" would become a parameter
    // of its own and the name would end at "市".
    const QUrl geocoding = OpenMeteo::geocodingAddress(
        QUrl(u"https://geocoding-api.open-meteo.com/v1/search"_s), u"哈尔滨 市&x=1"_s);
    // Reading the parameter back and decoding it must give the typed text unchanged; the next
    // check fixes the exact encoding, with %20 for the space and %26 and %3D for the other two.
    QCOMPARE(QUrlQuery(geocoding).queryItemValue(u"name"_s, QUrl::FullyDecoded), u"哈尔滨 市&x=1"_s);
    QCOMPARE(geocoding.toString(QUrl::FullyEncoded),
        u"https://geocoding-api.open-meteo.com/v1/search?name=%E5%93%88%E5%B0%94%E6%BB%A8%20%E5%B8%82%26x%3D1"
        "&count=10&language=zh&format=json"_s);

    OpenMeteo::Place place;
    // Coordinates are written with four decimals, so 45.75 becomes 45.7500, and a negative one
    // keeps its sign.
    place.latitude = 45.75;
    place.longitude = -126.65;
    // The base address already has a query. It must be kept, with the new parameters added after
    // it rather than in its place.
    const QUrl base(u"http://127.0.0.1:8/v1/air-quality?key=k"_s);
    QCOMPARE(OpenMeteo::airQualityAddress(base, place, OpenMeteo::Span::Current).toString(),
        u"http://127.0.0.1:8/v1/air-quality?key=k&latitude=45.7500&longitude=-126.6500"
        "&current=pm2_5,pm10,ozone,nitrogen_dioxide,sulphur_dioxide,carbon_monoxide&timezone=Asia/Shanghai"_s);
    // A trend asks for the same pollutants under "hourly" instead of "current", and adds the range
    // of days.
    QCOMPARE(OpenMeteo::airQualityAddress(base, place, OpenMeteo::Span::Trend).toString(),
        u"http://127.0.0.1:8/v1/air-quality?key=k&latitude=45.7500&longitude=-126.6500"
        "&hourly=pm2_5,pm10,ozone,nitrogen_dioxide,sulphur_dioxide,carbon_monoxide&past_days=1&forecast_days="
        "2"
        "&timezone=Asia/Shanghai"_s);
}

void TestOpenMeteo::place_data()
{
    QTest::addColumn<QByteArray>("json");
    // The fault's kind as an int. The kinds are compared as numbers from 0 up, which leaves -1
    // free to mean that a place is expected.
    QTest::addColumn<int>("fault"); // -1: a place
    QTest::addColumn<QString>("admin1"); // the place's, or the fault's reason
    QTest::addColumn<double>("latitude");

    const int place = -1;
    // The village comes first in the answer, but the second result has the feature code PPLC and
    // must win, giving latitude 39.9075 rather than 24.1.
    QTest::newRow("the capital before a namesake village")
        << BeijingVillageFirst << place << u"北京市"_s << 39.9075;
    // The country code is a filter applied before any ranking: a PPLC with a population of 9e9
    // loses to a plain PPL that gives no population, because only the latter is marked CN.
    QTest::newRow("only places in China") << QByteArray(R"({"results": [
        {"name": "Beijing", "latitude": 1, "longitude": 2, "feature_code": "PPLC", "country_code": "TW", "population": 9e9},
        {"name": "北京", "latitude": 3, "longitude": 4, "feature_code": "PPL", "country_code": "CN", "admin1": "甲"}]})")
                                          << place << u"甲"_s << 3.0;
    // The feature code outranks population: PPLA2 with 100 people is chosen over PPL with
    // 5,000,000.
    QTest::newRow("a prefectural seat before a bigger town") << QByteArray(R"({"results": [
        {"name": "x", "latitude": 1, "longitude": 2, "feature_code": "PPL", "country_code": "CN", "admin1": "镇", "population": 5000000},
        {"name": "x", "latitude": 3, "longitude": 4, "feature_code": "PPLA2", "country_code": "CN", "admin1": "市", "population": 100}]})")
                                                             << place << u"市"_s << 3.0;
    // With equal feature codes the population decides, 900 over 100, although the larger one is
    // listed second.
    QTest::newRow("then the largest population") << QByteArray(R"({"results": [
        {"name": "x", "latitude": 1, "longitude": 2, "feature_code": "PPLA2", "country_code": "CN", "admin1": "小", "population": 100},
        {"name": "x", "latitude": 3, "longitude": 4, "feature_code": "PPLA2", "country_code": "CN", "admin1": "大", "population": 900}]})")
                                                 << place << u"大"_s << 3.0;
    // With nothing left to tell the two apart, the first listed must stay first, so the choice has
    // to be stable.
    QTest::newRow("then the service's order") << QByteArray(R"({"results": [
        {"name": "x", "latitude": 1, "longitude": 2, "feature_code": "PPL", "country_code": "CN", "admin1": "先"},
        {"name": "x", "latitude": 3, "longitude": 4, "feature_code": "PPL", "country_code": "CN", "admin1": "后"}]})")
                                              << place << u"先"_s << 1.0;
    // An answer without the key is a proper answer saying that nothing matched, so it is
    // NoSuchPlace and not BadAnswer.
    QTest::newRow("no results key") << QByteArray(R"({"generationtime_ms": 0.5})")
                                    << int(FaultKind::NoSuchPlace) << QString() << 0.0;
    QTest::newRow("empty results") << QByteArray(R"({"results": []})") << int(FaultKind::NoSuchPlace)
                                   << QString() << 0.0;
    QTest::newRow("none in China") << QByteArray(R"({"results": [
        {"name": "x", "latitude": 1, "longitude": 2, "feature_code": "PPLC", "country_code": "JP"}]})")
                                   << int(FaultKind::NoSuchPlace) << QString() << 0.0;
    // The reason's final full stop is dropped, because the client puts it into a sentence that
    // brings its own.
    QTest::newRow("error JSON") << QByteArray(R"({"error": true, "reason": "Parameter 'name' is missing."})")
                                << int(FaultKind::ServiceError) << u"Parameter 'name' is missing"_s << 0.0;
    // The reason comes from outside and is shown to the user, so characters that could steer a
    // terminal or turn the text's direction are replaced. The escape becomes a space, the bell and
    // the newline after it become one space together, and so does U+202E, giving "a ]0;x b c".
    QTest::newRow("error reason with control characters")
        << QByteArray("{\"error\": true, \"reason\": \"a\\u001b]0;x\\u0007\\nb\\u202ec\"}")
        << int(FaultKind::ServiceError) << u"a ]0;x b c"_s << 0.0;
    QTest::newRow("HTML") << HtmlPage << int(FaultKind::BadAnswer) << u"不是 JSON"_s << 0.0;
    // The first 120 bytes end before the list is closed, as when a transfer breaks off.
    QTest::newRow("malformed") << BeijingVillageFirst.left(120) << int(FaultKind::BadAnswer) << u"不是 JSON"_s
                               << 0.0;
    // Valid JSON of the wrong kind, which has its own reason, apart from text that does not parse.
    QTest::newRow("an array") << QByteArray("[1, 2]") << int(FaultKind::BadAnswer) << u"不是 JSON 对象"_s
                              << 0.0;
    QTest::newRow("empty") << QByteArray() << int(FaultKind::BadAnswer) << u"不是 JSON"_s << 0.0;
    QTest::newRow("results not a list") << QByteArray(R"({"results": {"name": "x"}})")
                                        << int(FaultKind::BadAnswer) << u"地点列表格式不对"_s << 0.0;
    // Numbers written as strings are not converted; the place counts as having no coordinates.
    QTest::newRow("coordinates as text") << QByteArray(R"({"results": [
        {"name": "x", "latitude": "39.9", "longitude": "116.4", "country_code": "CN"}]})")
                                         << int(FaultKind::BadAnswer) << u"地点没有经纬度"_s << 0.0;
    // Latitude ends at 90, so 91 is treated like a missing coordinate and is not clamped.
    QTest::newRow("coordinates off the earth") << QByteArray(R"({"results": [
        {"name": "x", "latitude": 91, "longitude": 116.4, "country_code": "CN"}]})")
                                               << int(FaultKind::BadAnswer) << u"地点没有经纬度"_s << 0.0;
}

void TestOpenMeteo::place()
{
    QFETCH(QByteArray, json);
    QFETCH(int, fault);
    QFETCH(QString, admin1);
    QFETCH(double, latitude);

    const auto read = OpenMeteo::readPlace(json);
    // On a fault the admin1 column holds the expected reason, and latitude is not looked at.
    if (fault >= 0) {
        const auto *f = std::get_if<OpenMeteo::Fault>(&read);
        QVERIFY(f);
        QCOMPARE(int(f->kind), fault);
        QCOMPARE(f->reason, admin1);
        return;
    }
    const auto *p = std::get_if<OpenMeteo::Place>(&read);
    QVERIFY(p);
    QCOMPARE(p->admin1, admin1);
    QCOMPARE(p->latitude, latitude);
    QCOMPARE(p->countryCode, u"CN"_s);
}

void TestOpenMeteo::current_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("fault"); // -1: a sample
    QTest::addColumn<QList<double>>("values"); // in the order of ChinaAqi::Pollutant, CO in mg/m³
    QTest::addColumn<QString>("time"); // ISO 8601 with the answer's offset

    const int sample = -1;
    // Shows the change of unit: 500 μg/m³ of carbon monoxide is expected as 0.5 mg/m³, while the
    // other figures stay as they are.
    QTest::newRow("an hour, CO in mg/m³")
        << BeijingNoon << sample << QList<double>{50, 80, 40, 30, 8, 0.5} << u"2026-12-16T12:00:00+08:00"_s;
    // Ozone is missing altogether and three others are null; all four read as no value. Nitrogen
    // dioxide is 0, which is a real figure and must not be mistaken for an absent one.
    QTest::newRow("nulls and a missing key are no values")
        << currentAnswer(R"({"time": "2026-12-16T13:00", "pm2_5": 12.5, "pm10": null, "nitrogen_dioxide": 0,
                             "sulphur_dioxide": null, "carbon_monoxide": null})")
        << sample << QList<double>{12.5, None, None, 0, None, None} << u"2026-12-16T13:00:00+08:00"_s;
    // Only the negative figure is dropped. PM10 beside it is kept, so the answer still gives a
    // sample.
    QTest::newRow("a negative figure is no value")
        << currentAnswer(R"({"time": "2026-12-16T13:00", "pm2_5": -0.1, "pm10": 3})") << sample
        << QList<double>{None, 3, None, None, None, None} << u"2026-12-16T13:00:00+08:00"_s;
    // The time is placed by the offset in the answer, not by the zone the request asked for: 04:00
    // with offset 0 stays 04:00 UTC.
    QTest::newRow("the answer's own offset")
        << QByteArray(R"({"utc_offset_seconds": 0, "current": {"time": "2026-12-16T04:00", "pm10": 3}})")
        << sample << QList<double>{None, 3, None, None, None, None} << u"2026-12-16T04:00:00+00:00"_s;
    // At least one figure is needed for a sample. From here on the time column holds the expected
    // reason.
    QTest::newRow("every value null")
        << currentAnswer(R"({"time": "2026-12-16T12:00", "pm2_5": null, "pm10": null, "ozone": null,
                             "nitrogen_dioxide": null, "sulphur_dioxide": null, "carbon_monoxide": null})")
        << int(FaultKind::BadAnswer) << QList<double>() << u"没有数值"_s;
    // Unlike a null or a negative figure, one of the wrong type spoils the whole answer.
    QTest::newRow("a figure as text") << currentAnswer(R"({"time": "2026-12-16T12:00", "pm2_5": "50"})")
                                      << int(FaultKind::BadAnswer) << QList<double>() << u"数值格式不对"_s;
    QTest::newRow("no time") << currentAnswer(R"({"pm2_5": 50})") << int(FaultKind::BadAnswer)
                             << QList<double>() << u"时间格式不对"_s;
    QTest::newRow("a time that is none") << currentAnswer(R"({"time": "2026-13-45T12:00", "pm2_5": 50})")
                                         << int(FaultKind::BadAnswer) << QList<double>() << u"时间格式不对"_s;
    // Without an offset the local time cannot be tied to an instant, so it is refused and no zone
    // is assumed.
    QTest::newRow("no offset") << QByteArray(R"({"current": {"time": "2026-12-16T12:00", "pm2_5": 50}})")
                               << int(FaultKind::BadAnswer) << QList<double>() << u"没有时区"_s;
    QTest::newRow("no current hour") << QByteArray(R"({"utc_offset_seconds": 28800, "current_units": {}})")
                                     << int(FaultKind::BadAnswer) << QList<double>() << u"没有当前数据"_s;
    QTest::newRow("error JSON")
        << QByteArray(R"({"error": true, "reason": "Latitude must be in range of -90 to 90°."})")
        << int(FaultKind::ServiceError) << QList<double>() << u"Latitude must be in range of -90 to 90°"_s;
    QTest::newRow("HTML") << HtmlPage << int(FaultKind::BadAnswer) << QList<double>() << u"不是 JSON"_s;
    // Cuts "0}}" off the end, leaving a number and two objects unfinished.
    QTest::newRow("malformed") << BeijingNoon.chopped(3) << int(FaultKind::BadAnswer) << QList<double>()
                               << u"不是 JSON"_s;
}

void TestOpenMeteo::current()
{
    QFETCH(QByteArray, json);
    QFETCH(int, fault);
    QFETCH(QList<double>, values);
    QFETCH(QString, time);

    const auto read = OpenMeteo::readCurrent(json);
    if (fault >= 0) {
        const auto *f = std::get_if<OpenMeteo::Fault>(&read);
        QVERIFY(f);
        QCOMPARE(int(f->kind), fault);
        QCOMPARE(f->reason, time);
        return;
    }
    const auto *sample = std::get_if<OpenMeteo::Sample>(&read);
    QVERIFY(sample);
    QVERIFY2(sameFigures(figures(sample->values), values),
        qPrintable(QString::number(figures(sample->values)[0])));
    // The ISO text includes the offset, so this checks the zone as well as the hour.
    QCOMPARE(sample->time.toString(Qt::ISODate), time);
}

void TestOpenMeteo::hourly_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("fault"); // -1: a series
    QTest::addColumn<QList<double>>("pm2_5"); // each hour's
    QTest::addColumn<QList<double>>("co");
    QTest::addColumn<QString>("last"); // the last hour, or the fault's reason

    // Ends inside the open "hourly" object, after three hours. Each row that uses it adds its
    // series and then closes both objects with "}}".
    const QByteArray head = R"({"utc_offset_seconds": 28800, "hourly_units": {}, "hourly": {"time":
        ["2026-12-15T00:00", "2026-12-15T01:00", "2026-12-15T02:00"], )";
    // Nulls fall in different hours for the two series, so a value that slipped to a neighbouring
    // hour would show. Carbon monoxide goes from 400 and 1500 to 0.4 and 1.5.
    QTest::newRow("three hours") << head +
            R"("pm2_5": [41.2, null, 30], "carbon_monoxide": [400, 1500, null]}})"
                                 << -1 << QList<double>{41.2, None, 30} << QList<double>{0.4, 1.5, None}
                                 << u"2026-12-15T02:00:00+08:00"_s;
    // The first two hours have no figure at all yet stay in the list, so the samples keep their
    // hourly steps. A series that is null as a whole counts as absent and is no fault.
    QTest::newRow("an hour with no value is kept")
        << head + R"("pm2_5": [null, null, 30], "pm10": null}})" << -1 << QList<double>{None, None, 30}
        << QList<double>{None, None, None} << u"2026-12-15T02:00:00+08:00"_s;
    // Two figures for three hours: nothing tells which hour lacks one, so the answer is refused
    // and not padded.
    QTest::newRow("a series shorter than the hours")
        << head + R"("pm2_5": [41.2, 30]}})" << int(FaultKind::BadAnswer) << QList<double>()
        << QList<double>() << u"数值与时间对不上"_s;
    QTest::newRow("a series that is no list") << head + R"("pm2_5": 41.2}})" << int(FaultKind::BadAnswer)
                                              << QList<double>() << QList<double>() << u"数值与时间对不上"_s;
    // Empty hours are kept only if some hour has a value; with none in the whole answer there is
    // nothing to show.
    QTest::newRow("every value null")
        << head + R"("pm2_5": [null, null, null]}})" << int(FaultKind::BadAnswer) << QList<double>()
        << QList<double>() << u"没有数值"_s;
    QTest::newRow("no hours") << QByteArray(
                                     R"({"utc_offset_seconds": 0, "hourly": {"time": [], "pm2_5": []}})")
                              << int(FaultKind::BadAnswer) << QList<double>() << QList<double>()
                              << u"没有时间"_s;
    QTest::newRow("a bad hour")
        << QByteArray(R"({"utc_offset_seconds": 0, "hourly": {"time": ["x"], "pm2_5": [1]}})")
        << int(FaultKind::BadAnswer) << QList<double>() << QList<double>() << u"时间格式不对"_s;
    QTest::newRow("only the current hour") << BeijingNoon << int(FaultKind::BadAnswer) << QList<double>()
                                           << QList<double>() << u"没有逐小时数据"_s;
}

void TestOpenMeteo::hourly()
{
    QFETCH(QByteArray, json);
    QFETCH(int, fault);
    QFETCH(QList<double>, pm2_5);
    QFETCH(QList<double>, co);
    QFETCH(QString, last);

    const auto read = OpenMeteo::readHourly(json);
    if (fault >= 0) {
        const auto *f = std::get_if<OpenMeteo::Fault>(&read);
        QVERIFY(f);
        QCOMPARE(int(f->kind), fault);
        QCOMPARE(f->reason, last);
        return;
    }
    const auto *samples = std::get_if<QList<OpenMeteo::Sample>>(&read);
    QVERIFY(samples);
    // Checked before the figures, so that a dropped or extra hour is reported as such.
    QCOMPARE(samples->size(), pm2_5.size());
    QList<double> readPm2_5, readCo;
    for (const OpenMeteo::Sample &sample : *samples) {
        readPm2_5.append(sample.values.pm2_5.value_or(None));
        readCo.append(sample.values.co.value_or(None));
    }
    QVERIFY(sameFigures(readPm2_5, pm2_5));
    QVERIFY(sameFigures(readCo, co));
    QCOMPARE(samples->back().time.toString(Qt::ISODate), last);
}

void TestOpenMeteo::line_data()
{
    QTest::addColumn<QList<double>>("values"); // in the order of ChinaAqi::Pollutant, CO in mg/m³
    QTest::addColumn<QString>("line");

    // Only PM2.5, PM10 and the leading pollutant are listed with their figures. The other four
    // have values here but do not appear.
    QTest::newRow("PM2.5 leads")
        << QList<double>{50, 80, 40, 30, 8, 0.5}
        << u"北京空气质量指数：80 良 首要污染物 PM2.5，浓度 PM2.5：50 PM10：80（Open-Meteo 模型估算，12:00）"_s;
    // In the level 优 the primary pollutant is left out. The figures are rounded for display, 20.4
    // to 20 and 30.6 to 31, and ozone at 40 is not listed because it does not lead.
    QTest::newRow("good air names no pollutant")
        << QList<double>{20.4, 30.6, 40, None, None, None}
        << u"北京空气质量指数：31 优，浓度 PM2.5：20 PM10：31（Open-Meteo 模型估算，12:00）"_s;
    // Ozone at 250 gives index 125 and joins the list because it leads. PM10 has no value, so it
    // is skipped instead of being shown as empty or zero.
    QTest::newRow("ozone leads, and is shown")
        << QList<double>{20, None, 250, 30, 8, 0.5}
        << u"北京空气质量指数：125 轻度 首要污染物 O3，浓度 PM2.5：20 O3：250（Open-Meteo 模型估算，12:00）"_s;
    // Carbon monoxide keeps one decimal where the others are whole numbers. 61.25 lies exactly
    // between two tenths and goes to the even one, 61.2.
    QTest::newRow("CO in mg/m³ to a tenth")
        << QList<double>{None, None, None, None, None, 61.25}
        << u"北京空气质量指数：204 重度 首要污染物 CO，浓度 CO：61.2（Open-Meteo 模型估算，12:00）"_s;
    // The figure shown is the one the index is reckoned from: a half goes to the even figure.
    QTest::newRow("a half to the even figure")
        << QList<double>{62.5, 63.5, None, None, None, None}
        << u"北京空气质量指数：102 轻度 首要污染物 PM2.5，浓度 PM2.5：62 PM10：64（Open-Meteo 模型估算，12:00）"_s;
    // 60 of PM2.5 and 120 of PM10 both come to index 100, so both are named, joined by "、".
    QTest::newRow("two primary")
        << QList<double>{60, 120, None, None, None, None}
        << u"北京空气质量指数：100 良 首要污染物 PM2.5、PM10，浓度 PM2.5：60 PM10：120（Open-Meteo 模型估算，12:00）"_s;
    // The city as typed, even with what looks like a place marker in it.
    QTest::newRow("a city typed with %2")
        << QList<double>{50, 80, 40, 30, 8, 0.5}
        << u"%2市空气质量指数：80 良 首要污染物 PM2.5，浓度 PM2.5：50 PM10：80（Open-Meteo 模型估算，12:00）"_s;
}

void TestOpenMeteo::line()
{
    QFETCH(QList<double>, values);
    QFETCH(QString, line);

    OpenMeteo::Sample sample;
    // An offset of eight hours; the line is expected to show this local time, 12:00, and not the
    // UTC hour.
    sample.time = QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone(28800));
    // The reverse of figures(): NaN in a row becomes an empty optional, so compute() sees the
    // pollutant as absent.
    auto value = [&](int i) { return std::isnan(values[i]) ? std::nullopt : std::optional(values[i]); };
    // Filled by position, so the order of the fields in Concentrations has to agree with the order
    // of the column.
    sample.values = {value(0), value(1), value(2), value(3), value(4), value(5)};
    const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(sample.values);
    QVERIFY(index);
    // The city is the line's beginning.
    const QString city = line.left(line.indexOf(u"空气质量指数"_s));
    // The city must go in as plain text. In the row "%2市", filling the line's markers one after
    // another could put a later value into the city's name.
    const QString made = OpenMeteo::readingLine(city, sample, *index);
    QCOMPARE(made, line);
    // The same shape as a search page's passage: the program reads the index out of it alike.
    QCOMPARE(AirQualityLevel::indexIn(made), qint64(index->aqi));
}

void TestOpenMeteo::client_data()
{
    // The statuses and bodies the two local services give. Status 0 is special to client(): the
    // request is accepted and never answered.
    QTest::addColumn<int>("geocodingStatus");
    QTest::addColumn<QByteArray>("geocoding");
    QTest::addColumn<int>("airQualityStatus");
    QTest::addColumn<QByteArray>("airQuality");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("said"); // the line of a reading, or the failure's sentence
    // Tells whether geocoding succeeded, even if the fetch failed later. It also decides how many
    // air-quality requests are expected.
    QTest::addColumn<bool>("placeFound");

    const QByteArray errorJson =
        R"({"error": true, "reason": "Cannot initialize WeatherVariable from invalid String value pm3"})";
    QTest::newRow("a reading")
        << 200 << BeijingVillageFirst << 200 << BeijingNoon << Outcome::Reading
        << u"北京空气质量指数：80 良 首要污染物 PM2.5，浓度 PM2.5：50 PM10：80（Open-Meteo 模型估算，12:00）"_s
        << true;
    QTest::newRow("a reading with nulls")
        << 200 << BeijingVillageFirst << 200
        << currentAnswer(R"({"time": "2026-12-16T09:00", "pm2_5": null, "pm10": 120.0, "ozone": null,
                             "nitrogen_dioxide": null, "sulphur_dioxide": null, "carbon_monoxide": null})")
        << Outcome::Reading
        << u"北京空气质量指数：100 良 首要污染物 PM10，浓度 PM10：120（Open-Meteo 模型估算，09:00）"_s
        << true;
    QTest::newRow("every value null")
        << 200 << BeijingVillageFirst << 200
        << currentAnswer(R"({"time": "2026-12-16T09:00", "pm2_5": null, "pm10": null})") << Outcome::BadAnswer
        << u"Open-Meteo 的空气质量回答无法读取（没有数值）。"_s << true;
    // A good air-quality answer is prepared all the same, so the test would notice if the client
    // went on without a place.
    QTest::newRow("no such place") << 200 << QByteArray(R"({"generationtime_ms": 0.5})") << 200 << BeijingNoon
                                   << Outcome::NoSuchPlace << u"Open-Meteo 没有找到“北京”。"_s << false;
    // The service's own reason is given even though the status is an error, together with the
    // number 400.
    QTest::newRow("geocoding error JSON")
        << 400 << errorJson << 200 << BeijingNoon << Outcome::ServiceError
        << u"Open-Meteo 返回错误 400：Cannot initialize WeatherVariable from invalid String value pm3。"_s
        << false;
    QTest::newRow("air-quality error JSON")
        << 200 << BeijingVillageFirst << 400 << errorJson << Outcome::ServiceError
        << u"Open-Meteo 返回错误 400：Cannot initialize WeatherVariable from invalid String value pm3。"_s
        << true;
    // The error flag in the body counts even under status 200; the sentence then gives no status
    // number, since 200 would mislead.
    QTest::newRow("error JSON with 200")
        << 200 << BeijingVillageFirst << 200 << errorJson << Outcome::ServiceError
        << u"Open-Meteo 返回错误：Cannot initialize WeatherVariable from invalid "
           "String value pm3。"_s
        << true;
    // The body cannot be read as JSON, but the status already says the service failed, so this is
    // ServiceError with the number alone. The same page under 200, in the next rows, is BadAnswer.
    QTest::newRow("a server error page") << 200 << BeijingVillageFirst << 503 << HtmlPage
                                         << Outcome::ServiceError << u"Open-Meteo 返回错误 503。"_s << true;
    QTest::newRow("HTML with 200 for the place")
        << 200 << HtmlPage << 200 << BeijingNoon << Outcome::BadAnswer
        << u"Open-Meteo 的地点回答无法读取（不是 JSON）。"_s << false;
    QTest::newRow("HTML with 200 for the air")
        << 200 << BeijingVillageFirst << 200 << HtmlPage << Outcome::BadAnswer
        << u"Open-Meteo 的空气质量回答无法读取（不是 JSON）。"_s << true;
    QTest::newRow("malformed JSON") << 200 << BeijingVillageFirst << 200 << BeijingNoon.left(100)
                                    << Outcome::BadAnswer
                                    << u"Open-Meteo 的空气质量回答无法读取（不是 JSON）。"_s << true;
    // Twice the limit, so the size is what stops it. The message must speak of the size and not
    // call the body bad JSON, which these spaces would also be.
    QTest::newRow("an answer too large")
        << 200 << BeijingVillageFirst << 200 << QByteArray(2 * OpenMeteoClient::MaxAnswerBytes, ' ')
        << Outcome::BadAnswer << u"Open-Meteo 的回答过大，无法读取。"_s << true;
    // The place is found first and the second request then hangs. The "1 秒" in the message is the
    // limit that client() sets.
    QTest::newRow("never answering") << 200 << BeijingVillageFirst << 0 << QByteArray() << Outcome::TimedOut
                                     << u"Open-Meteo 没有在 1 秒内回答。"_s << true;
}

void TestOpenMeteo::client()
{
    QFETCH(int, geocodingStatus);
    QFETCH(QByteArray, geocoding);
    QFETCH(int, airQualityStatus);
    QFETCH(QByteArray, airQuality);
    QFETCH(Outcome, outcome);
    QFETCH(QString, said);
    QFETCH(bool, placeFound);

    PageServer server;
    // Registers a fixed answer for a path. Status and body are captured by value because the
    // handler runs later, when the arguments given here are gone.
    const auto serve = [&](const QString &path, int status, const QByteArray &body) {
        server.handle(path, [status, body](const PageServer::Request &, QTcpSocket *socket) {
            // Status 0: the request is taken and never answered.
            if (status != 0)
                PageServer::reply(socket, status, "application/json; charset=utf-8", body);
        });
    };
    serve(u"/v1/search"_s, geocodingStatus, geocoding);
    serve(u"/v1/air-quality"_s, airQualityStatus, airQuality);

    OpenMeteoClient client(endpointsOf(server), qtNetwork());
    client.setTimeLimit(1s);
    // Lets the event loop run, so that a request sent merely by constructing the client would
    // reach the server and be seen.
    QTest::qWait(20);
    QVERIFY(server.requestsFor(u"/v1/search"_s).isEmpty()); // nothing until asked

    const OpenMeteoClient::Answer answer = fetch(client, u"北京"_s);
    // A check that failed inside fetch() does not leave this function, so it stops here instead of
    // comparing an answer that may be empty.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(answer.outcome, outcome);
    QCOMPARE(answer.city, u"北京"_s);
    QCOMPARE(answer.place.has_value(), placeFound);
    // An answer has either a line with its sample and index, or a message, never both. Each branch
    // checks that the other half is empty.
    if (outcome == Outcome::Reading) {
        QCOMPARE(answer.line, said);
        QVERIFY(answer.message.isEmpty());
        QCOMPARE(answer.samples.size(), 1);
        QVERIFY(answer.index);
        QCOMPARE(AirQualityLevel::indexIn(answer.line), qint64(answer.index->aqi));
    } else {
        QCOMPARE(answer.message, said);
        QVERIFY(answer.line.isEmpty());
        QVERIFY(answer.samples.isEmpty());
        QVERIFY(!answer.index);
    }

    const auto geocodingRequests = server.requestsFor(u"/v1/search"_s);
    QCOMPARE(geocodingRequests.size(), 1);
    QCOMPARE(geocodingRequests[0].value(u"name"_s), u"北京"_s);
    QCOMPARE(geocodingRequests[0].value(u"language"_s), u"zh"_s);
    const auto airRequests = server.requestsFor(u"/v1/air-quality"_s);
    // The second request depends on the coordinates from the first, so without a place there must
    // be none at all.
    QCOMPARE(airRequests.size(), placeFound ? 1 : 0);
    if (placeFound) {
        // The capital, not the village the service ranked first.
        QCOMPARE(airRequests[0].value(u"latitude"_s), u"39.9075"_s);
        // The service gave 116.39723; the address carries four decimals, hence 116.3972.
        QCOMPARE(airRequests[0].value(u"longitude"_s), u"116.3972"_s);
        QCOMPARE(airRequests[0].value(u"timezone"_s), u"Asia/Shanghai"_s);
        QVERIFY(airRequests[0].value(u"current"_s).startsWith(u"pm2_5,"_s));
        QCOMPARE(answer.place->admin1, u"北京市"_s);
    }
}

void TestOpenMeteo::trend()
{
    PageServer server;
    server.serve(u"/v1/search"_s, BeijingVillageFirst, "application/json");
    server.serve(u"/v1/air-quality"_s, R"({"utc_offset_seconds": 28800, "hourly": {
        "time": ["2026-12-15T00:00", "2026-12-15T01:00"], "pm2_5": [41.2, null], "carbon_monoxide": [300, 200]}})",
        "application/json");
    OpenMeteoClient client(endpointsOf(server), qtNetwork());
    const OpenMeteoClient::Answer answer = fetch(client, u"北京"_s, OpenMeteo::Span::Trend);
    QCOMPARE(answer.outcome, Outcome::Reading);
    QCOMPARE(answer.samples.size(), 2);
    QCOMPARE(answer.samples[0].values.pm2_5, 41.2);
    // The second hour has no PM2.5 but does have carbon monoxide, 200 μg/m³, read as 0.2 mg/m³.
    QCOMPARE(answer.samples[1].values.co, 0.2);
    // 01:00 on the 15th at eight hours ahead is 17:00 UTC on the 14th. QDateTime compares
    // instants, so the two are equal although their zones differ.
    QCOMPARE(answer.samples[1].time, QDateTime(QDate(2026, 12, 14), QTime(17, 0), QTimeZone::utc()));
    // An index belongs to the single current hour; a series of hours carries none.
    QVERIFY(!answer.index);
    const auto requests = server.requestsFor(u"/v1/air-quality"_s);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].value(u"past_days"_s), u"1"_s);
    QCOMPARE(requests[0].value(u"forecast_days"_s), u"2"_s);
    QVERIFY(requests[0].value(u"hourly"_s).startsWith(u"pm2_5,"_s));
    QVERIFY(!requests[0].query.hasQueryItem(u"current"_s));
}

void TestOpenMeteo::timeLimitCoversBothRequests()
{
    // Each service answers well within the limit, the two together do not.
    PageServer server;
    // Makes a handler that answers after 700 ms. The socket is the timer's context, so if the
    // client hangs up and the socket is deleted, the reply is not attempted.
    const auto slowly = [](QByteArray body) {
        return [body](const PageServer::Request &, QTcpSocket *socket) {
            QTimer::singleShot(
                700ms, socket, [socket, body] { PageServer::reply(socket, 200, "application/json", body); });
        };
    };
    server.handle(u"/v1/search"_s, slowly(BeijingVillageFirst));
    server.handle(u"/v1/air-quality"_s, slowly(BeijingNoon));
    OpenMeteoClient client(endpointsOf(server), qtNetwork());
    // Two answers of 700 ms make 1.4 s against a limit of 1 s. If the limit started anew with the
    // second request, the fetch would succeed.
    client.setTimeLimit(1s);
    const OpenMeteoClient::Answer answer = fetch(client, u"北京"_s);
    QCOMPARE(answer.outcome, Outcome::TimedOut);
    // Shows that time ran out during the second request and not already in the first.
    QCOMPARE(server.requestsFor(u"/v1/air-quality"_s).size(), 1);
    QVERIFY(answer.place);
}

void TestOpenMeteo::newFetchReplacesTheOneUnderWay()
{
    // The worst state: the first city's place is found and its figures are still coming.
    PageServer server;
    server.serve(u"/v1/search"_s, BeijingVillageFirst, "application/json");
    // Guarded pointers, because a socket may be deleted once the client drops its connection; the
    // entry then reads as null.
    QList<QPointer<QTcpSocket>> waiting;
    server.handle(u"/v1/air-quality"_s,
        [&](const PageServer::Request &, QTcpSocket *socket) { waiting.append(socket); });
    OpenMeteoClient client(endpointsOf(server), qtNetwork());
    int firstCalls = 0;
    client.fetchCurrent(u"上海"_s, [&](const OpenMeteoClient::Answer &) { ++firstCalls; });
    // Waits until the first fetch has its place and has asked for figures that are being held
    // back.
    QTRY_COMPARE(waiting.size(), 1);

    // From here the path answers at once, so the second fetch can finish while the first one's
    // socket is still unanswered.
    server.serve(u"/v1/air-quality"_s, BeijingNoon, "application/json");
    const OpenMeteoClient::Answer answer = fetch(client, u"北京"_s);
    QCOMPARE(answer.outcome, Outcome::Reading);
    QCOMPARE(answer.city, u"北京"_s);
    // The first fetch's answer, late, goes nowhere.
    if (waiting[0])
        PageServer::reply(waiting[0], 200, "application/json", BeijingNoon);
    QTest::qWait(200);
    // The replaced fetch is not told that it was replaced: its callback is never called, neither
    // with an answer nor with a failure.
    QCOMPARE(firstCalls, 0);
}

void TestOpenMeteo::abandonDropsTheAnswer()
{
    PageServer server;
    server.serve(u"/v1/search"_s, BeijingVillageFirst, "application/json");
    // The figures come only once the fetch has been abandoned.
    QPointer<QTcpSocket> waiting;
    server.handle(
        u"/v1/air-quality"_s, [&](const PageServer::Request &, QTcpSocket *socket) { waiting = socket; });
    OpenMeteoClient client(endpointsOf(server), qtNetwork());
    // Shorter than the 600 ms waited at the end, so a time limit left running after abandon()
    // would expire within the test and be counted.
    client.setTimeLimit(300ms);
    int calls = 0;
    client.fetchCurrent(u"北京"_s, [&](const OpenMeteoClient::Answer &) { ++calls; });
    QTRY_VERIFY(waiting);
    client.abandon();
    // Sent before the event loop runs again, so the answer comes as soon after abandon() as it
    // can.
    PageServer::reply(waiting, 200, "application/json", BeijingNoon);
    QVERIFY(!client.busy());
    // Neither the answer nor the time limit says anything.
    QTest::qWait(600);
    QCOMPARE(calls, 0);
}

void TestOpenMeteo::nextFetchFromTheAnswer()
{
    PageServer server;
    server.serve(u"/v1/search"_s, BeijingVillageFirst, "application/json");
    server.serve(u"/v1/air-quality"_s, BeijingNoon, "application/json");
    OpenMeteoClient client(endpointsOf(server), qtNetwork());
    QStringList heard;
    // The callback starts another fetch on the same client. The client must therefore be done with
    // the first fetch before it calls back, or it would disturb the second one's state.
    client.fetchCurrent(u"北京"_s, [&](const OpenMeteoClient::Answer &first) {
        heard.append(first.city);
        client.fetchCurrent(
            u"天津"_s, [&](const OpenMeteoClient::Answer &second) { heard.append(second.line); });
    });
    QTRY_COMPARE(heard.size(), 2);
    QVERIFY(heard[1].startsWith(u"天津空气质量指数：80"_s));
}

void TestOpenMeteo::proxy_data()
{
    QTest::addColumn<QByteArrayList>("environment"); // name=value, "%1" the proxy's address
    QTest::addColumn<QString>("scheme"); // of the services' addresses
    QTest::addColumn<bool>("servicesRunning"); // or nothing listens at their address
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("proxySaw"); // the first request line, "%1" the services' host

    // Nothing listens at the services' address, so a reading can only have come through the proxy.
    // The request line must hold the full address, as a proxy needs it.
    QTest::newRow("http_proxy")
        << QByteArrayList{"http_proxy=%1"} << u"http"_s << false << Outcome::Reading
        << u"GET http://%1/v1/search?name=%E5%8C%97%E4%BA%AC&count=10&language=zh&format=json HTTP/1.1"_s;
    // For https the proxy is asked only for a tunnel, so it sees the host and port but no path. It
    // refuses, which the client reports as Unreachable.
    QTest::newRow("https_proxy") << QByteArrayList{"https_proxy=%1"} << u"https"_s << false
                                 << Outcome::Unreachable << u"CONNECT %1 HTTP/1.1"_s;
    // http_proxy is set as well, and the exception must win: the services are reached directly and
    // the proxy hears nothing.
    QTest::newRow("no_proxy names the host")
        << QByteArrayList{"http_proxy=%1", "no_proxy=localhost,127.0.0.1"} << u"http"_s << true
        << Outcome::Reading << QString();
}

void TestOpenMeteo::proxy()
{
    QFETCH(QByteArrayList, environment);
    QFETCH(QString, scheme);
    QFETCH(bool, servicesRunning);
    QFETCH(Outcome, outcome);
    QFETCH(QString, proxySaw);

    RecordingProxy proxy;
    proxy.answers.insert(u"/v1/search"_s, BeijingVillageFirst);
    proxy.answers.insert(u"/v1/air-quality"_s, BeijingNoon);
    PageServer server;
    server.serve(u"/v1/search"_s, BeijingVillageFirst, "application/json");
    server.serve(u"/v1/air-quality"_s, BeijingNoon, "application/json");
    // Without the proxy, a request to a closed port is refused at once.
    const QString host = servicesRunning ? server.host() : u"127.0.0.1:%1"_s.arg(PageServer::closedPort());
    for (const QByteArray &setting : environment) {
        // Takes what follows the first "=" and puts in the proxy's address, which is known only
        // now that the proxy listens.
        const QByteArray value =
            setting.mid(setting.indexOf('=') + 1).replace("%1", proxy.address().toLatin1());
        // Set before the client is made, so the settings are in place whether they are read at
        // construction or at the first request.
        qputenv(setting.left(setting.indexOf('=')).constData(), value);
    }

    OpenMeteoClient client(
        {QUrl(u"%1://%2/v1/search"_s.arg(scheme, host)), QUrl(u"%1://%2/v1/air-quality"_s.arg(scheme, host))},
        qtNetwork());
    const OpenMeteoClient::Answer answer = fetch(client, u"北京"_s);
    QCOMPARE(answer.outcome, outcome);
    if (proxySaw.isEmpty()) {
        QCOMPARE(proxy.requestLines, QStringList());
        QCOMPARE(server.requestsFor(u"/v1/air-quality"_s).size(), 1);
    } else {
        QVERIFY(!proxy.requestLines.isEmpty());
        // arg() replaces only the lowest-numbered marker, here %1. The name's escapes such as %8C
        // and %97 also look like markers but have higher numbers, so they stay as they are.
        QCOMPARE(proxy.requestLines.first(), proxySaw.arg(host));
    }
    if (outcome == Outcome::Reading)
        QVERIFY(answer.line.startsWith(u"北京空气质量指数：80"_s));
}

void TestOpenMeteo::withoutTransport()
{
    // The network plugin could not be loaded: each fetch says why, as a failure to connect, and
    // the next fetch tries again.
    int made = 0;
    PageServer server;
    // Plays a maker that fails: it fills in the error text, returns null, and counts how often it
    // was asked.
    OpenMeteoClient client(endpointsOf(server), [&made](QString *error) -> std::unique_ptr<HttpTransport> {
        ++made;
        *error = u"找不到网络模块文件 liblumora_network.so。"_s;
        return nullptr;
    });
    for (int fetchCount = 1; fetchCount <= 2; ++fetchCount) {
        const OpenMeteoClient::Answer answer = fetch(client, u"北京"_s);
        QCOMPARE(answer.outcome, OpenMeteoClient::Answer::Outcome::Unreachable);
        QCOMPARE(answer.message, u"无法使用 Open-Meteo：找不到网络模块文件 liblumora_network.so。"_s);
        // The count rises with each fetch, so a failure is not remembered and the transport is
        // asked for again every time.
        QCOMPARE(made, fetchCount);
    }
    QCOMPARE(server.requestsFor(u"/v1/search"_s).size(), 0);
}

void TestOpenMeteo::refusedServerNamedAsWritten_data()
{
    QTest::addColumn<QHostAddress>("address");
    // How the message names the server; %1 stands for the port.
    QTest::addColumn<QString>("named");

    QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost) << u"127.0.0.1:%1"_s;
    // In brackets, so that the port stands apart: "::1:8765" would be another address.
    QTest::newRow("IPv6") << QHostAddress(QHostAddress::LocalHostIPv6) << u"[::1]:%1"_s;
}

void TestOpenMeteo::refusedServerNamedAsWritten()
{
    QFETCH(QHostAddress, address);
    QFETCH(QString, named);

    // A port on this machine that nothing listens on any more.
    QTcpServer probe;
    // Listening without naming a port gets a free one. Where IPv6 is switched off, the ::1 row
    // cannot be set up and is skipped, not failed.
    if (!probe.listen(address))
        QSKIP("This machine has no such loopback address.");
    const quint16 port = probe.serverPort();
    probe.close();
    // Built piece by piece because setHost() takes a bare IPv6 address and adds the brackets
    // itself; pasted into a text address, "::1" would run into the port.
    QUrl geocoding;
    geocoding.setScheme(u"http"_s);
    geocoding.setHost(address.toString());
    geocoding.setPort(port);
    geocoding.setPath(u"/v1/search"_s);
    QUrl airQuality = geocoding;
    airQuality.setPath(u"/v1/air-quality"_s);

    OpenMeteoClient client({geocoding, airQuality}, qtNetwork());
    const OpenMeteoClient::Answer answer = fetch(client, u"北京"_s);
    QCOMPARE(answer.outcome, Outcome::Unreachable);
    // The inner arg() puts the port into the server's name first, and the finished name then goes
    // into the sentence.
    QCOMPARE(answer.message, u"无法连接 Open-Meteo（服务器 %1 拒绝了连接）。"_s.arg(named.arg(port)));
}

void TestOpenMeteo::noThreadOutlivesTheTransports()
{
    // Run last, after every other test's requests and their transports are gone. A thread still
    // there races the process's end: the thread data Qt frees as such a thread exits may outlast
    // the process's leak check (LeakSanitizer called it a leak on busy machines).
    PageServer server;
    server.serve(u"/v1/search"_s, BeijingVillageFirst, "application/json");
    server.serve(u"/v1/air-quality"_s, BeijingNoon, "application/json");
    {
        // The inner block ends the client's life, and with it the transport, before the threads
        // are counted.
        OpenMeteoClient client(endpointsOf(server), qtNetwork());
        QCOMPARE(fetch(client, u"北京"_s).outcome, Outcome::Reading);
    }
    // Polls instead of checking once, since a thread that has been told to stop may need a moment
    // to disappear.
    QTRY_COMPARE(threadCount(), m_threadsAtStart);
}

// Supplies main() with a QCoreApplication, which gives the sockets and timers their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestOpenMeteo)
#include "tst_open_meteo.moc"
