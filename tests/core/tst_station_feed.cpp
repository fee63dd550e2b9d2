// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "StationFeed.h"
#include "StationRows.h"

#include <QTest>

using namespace Qt::StringLiterals;
using StationRows::Row;

namespace {

// The hour the rows carry unless a case changes it. It is built in China time because the reading
// lines print it as a clock time, 14:00.
const QDateTime Hour(QDate(2026, 4, 2), QTime(14, 0), StationRows::chinaTime());

// Gives the feed itself, so that a test need not unpack the variant. A Fault ends the whole
// program through qFatal, so a case that expects one has to call StationFeed::read directly, as
// faults() does.
StationFeed::Feed feedOf(const QByteArray &json)
{
    auto read = StationFeed::read(json);
    if (const auto *fault = std::get_if<StationFeed::Fault>(&read))
        qFatal("the feed is not read: %s", qPrintable(fault->reason));
    return std::get<StationFeed::Feed>(read);
}

// The two figures are QJsonValue and not double, so that a row can carry a number, a text such as
// "NA" or null. All rows made here share one position, which does not matter to tests that choose
// by name.
Row station(const QString &area, QJsonValue pm2_5, QJsonValue pm10 = 50)
{
    return Row{area, u"某站"_s, 39.9, 116.4, pm2_5, pm10};
}

// A feed of one row whose fields are replaced by `fields`.
QByteArray oneRow(const QList<std::pair<QString, QJsonValue>> &fields = {})
{
    // Starts from a complete row, so that what a case shows comes from the fields it replaces.
    QJsonObject row = StationRows::object(station(u"某市"_s, 71), Hour, 0);
    for (const auto &[key, value] : fields) {
        // Undefined stands for a key that is absent, whereas Null stays in the row as a JSON null.
        // The time cases use both.
        if (value.isUndefined())
            row.remove(key);
        else
            row.insert(key, value);
    }
    // Compact output has no space after the colon; repeatedKey() searches for the text "PM2_5":71
    // and depends on that.
    return QJsonDocument(QJsonArray{row}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestStationFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faults_data();
    void faults();
    void hours_data();
    void hours();
    void values_data();
    void values();
    void eachPollutant();
    void repeatedKey();
    void rowsLeftOut();
    void cityByName_data();
    void cityByName();
    void cityFigure();
    void nearby_data();
    void nearby();
    void stale();
    void line_data();
    void line();
};

void TestStationFeed::faults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");

    // A feed that reads well, from which the cases of length are made: half of it, and the whole
    // with padding.
    const QByteArray good = StationRows::feed(StationRows::standIn(), Hour);
    QTest::newRow("HTML with status 200")
        << QByteArray("\r\n<!DOCTYPE html><html><body>系统维护</body></html>")
        << u"平台返回了网页，不是数据"_s;
    // Half the bytes leave the list without its closing bracket.
    QTest::newRow("cut short") << good.left(good.size() / 2) << u"不是 JSON"_s;
    QTest::newRow("empty") << QByteArray() << u"不是 JSON"_s;
    QTest::newRow("an object, not a list") << QByteArray(R"({"Data":[]})") << u"不是站点列表"_s;
    QTest::newRow("a list of words") << QByteArray(R"(["北京", "上海"])") << u"不是站点列表"_s;
    QTest::newRow("an empty list") << QByteArray("[]") << u"站点列表是空的"_s;
    // Both time fields have to be unusable here, since either one alone is enough to give a row
    // its hour (see hours_data).
    QTest::newRow("rows without an hour")
        << oneRow({{u"TimePoint"_s, QJsonValue::Undefined}, {u"TimePointStr"_s, u"昨天"_s}})
        << u"没有带时间的发布站点"_s;
    // Both texts have the right shape, but one is 5 ms before 1970 in UTC and the other in the
    // year 1013. A well-formed time outside the plausible range counts as no time.
    QTest::newRow("an hour of another century")
        << oneRow({{u"TimePoint"_s, u"/Date(-5)/"_s}, {u"TimePointStr"_s, u"1013年04月02日 00时"_s}})
        << u"没有带时间的发布站点"_s;
    // The hour is good here; without an Area the row still does not count as a station, and the
    // reason is the same as for a missing hour.
    QTest::newRow("rows without a city")
        << oneRow({{u"Area"_s, QJsonValue::Undefined}}) << u"没有带时间的发布站点"_s;

    // One row over the limit, 4,097. The rows are identical, so it is rows that are counted and
    // not different stations.
    QList<Row> many(StationFeed::MaxRows + 1, station(u"某市"_s, 30));
    QTest::newRow("more than 4,096 rows") << StationRows::feed(many, Hour) << u"超过 4096 个站点"_s;
    // Spaces after the closing bracket are still valid JSON, so the size alone can be the reason
    // for the fault.
    QByteArray large = good;
    large.append(QByteArray(StationFeed::MaxBytes, ' '));
    QTest::newRow("more than 4 MiB") << large << u"超过 4 MiB"_s;
}

void TestStationFeed::faults()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    const auto read = StationFeed::read(json);
    // A failed QVERIFY leaves the function, so std::get below is not reached with a Feed in the
    // variant, where it would throw.
    QVERIFY(std::holds_alternative<StationFeed::Fault>(read));
    QCOMPARE(std::get<StationFeed::Fault>(read).reason, reason);
}

void TestStationFeed::hours_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QDateTime>("hour");

    const QDateTime midnight(QDate(2026, 4, 2), QTime(0, 0), StationRows::chinaTime());
    // The documented row: 1775059200000 ms is 2026-04-02 00:00 in China.
    QTest::newRow("/Date(ms)/") << oneRow({{u"TimePoint"_s, u"/Date(1775059200000)/"_s},
                                       {u"TimePointStr"_s, u""_s}})
                                << midnight;
    // The suffix does not move the instant. The milliseconds already count from 1970 in UTC, and
    // adding eight hours to them would give 08:00 instead of midnight.
    QTest::newRow("/Date(ms+0800)/") << oneRow({{u"TimePoint"_s, u"/Date(1775059200000+0800)/"_s},
                                            {u"TimePointStr"_s, u""_s}})
                                     << midnight;
    // With TimePoint null the hour comes from the text: 01时 is midnight plus 3600 s.
    QTest::newRow("TimePointStr alone")
        << oneRow({{u"TimePoint"_s, QJsonValue::Null}, {u"TimePointStr"_s, u"2026年04月02日 01时"_s}})
        << midnight.addSecs(3600);
    // QTime has no 24:00, so this hour needs a step of its own: 24时 of 1 April is 00:00 of 2
    // April. The dash in TimePoint is unreadable, which leaves the text to decide.
    QTest::newRow("24时 is the next day's start")
        << oneRow({{u"TimePoint"_s, u"—"_s}, {u"TimePointStr"_s, u"2026年04月01日 24时"_s}}) << midnight;
    // The three bytes of the UTF-8 mark stand before the list and must not make it "not JSON".
    QTest::newRow("with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + oneRow({}) << Hour;
}

void TestStationFeed::hours()
{
    QFETCH(QByteArray, json);
    QFETCH(QDateTime, hour);
    const StationFeed::Feed feed = feedOf(json);
    QCOMPARE(feed.hour, hour);
    // Two QDateTime values are equal when they are the same instant, whatever their zones. An hour
    // kept in UTC would pass the line above and then print as 06:00 instead of 14:00, so the
    // offset is checked too.
    QCOMPARE(feed.hour.offsetFromUtc(), 8 * 3600);
    QCOMPARE(feed.stations.size(), 1);
}

void TestStationFeed::values_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("expected"); // -1: none

    QTest::newRow("a number") << QJsonValue(71) << 71.0;
    QTest::newRow("a string") << QJsonValue(u"71"_s) << 71.0;
    QTest::newRow("a string with a fraction") << QJsonValue(u" 0.31 "_s) << 0.31;
    QTest::newRow("an ideographic space after it") << QJsonValue(u"71\u3000"_s) << 71.0;
    // A figure below the detection limit counts as half that limit: "<3" gives 3 / 2 = 1.5. The
    // no-break space has to be gone before the "<" can be recognised as the first character.
    QTest::newRow("below the limit, a no-break space before it") << QJsonValue(u"\u00a0<3"_s) << 1.5;
    QTest::newRow("below the detection limit") << QJsonValue(u"<3"_s) << 1.5;
    QTest::newRow("with an exponent") << QJsonValue(u"1.5e2"_s) << 150.0;
    // Above 2^53, about 9.0e15, a double cannot hold every whole number. The expected literal is
    // itself rounded, to 12345678901234568, and the reader has to arrive there too.
    QTest::newRow("seventeen digits") << QJsonValue(u"12345678901234567"_s) << 12345678901234567.0;
    // Working out 3 * 0.1 would give 0.30000000000000004, the double after the nearest one.
    QTest::newRow("a tenth, as the nearest double") << QJsonValue(u"0.3"_s) << 0.3;
    // A value of this kind leaves the station in the feed without a PM2.5 figure and is no Fault.
    // A 71 inside an object or a list is not unpacked. The array around each value is for the
    // label: a QJsonDocument holds only an array or an object.
    for (const QJsonValue &missing : {QJsonValue(QJsonValue::Null), QJsonValue(u""_s), QJsonValue(u"NA"_s),
             QJsonValue(u"/"_s), QJsonValue(u"—"_s), QJsonValue(u"-"_s), QJsonValue(u"<"_s), QJsonValue(true),
             QJsonValue(QJsonObject{{u"value"_s, 71}}), QJsonValue(QJsonArray{71})})
        QTest::addRow(
            "missing: %s", qPrintable(QJsonDocument(QJsonArray{missing}).toJson(QJsonDocument::Compact)))
            << missing << -1.0;
    QTest::newRow("negative") << QJsonValue(-5) << -1.0;
    QTest::newRow("a word") << QJsonValue(u"维护"_s) << -1.0;
    // Too large for a double, whose range ends near 1.8e308. Taken as infinity it would make a
    // city's mean infinite as well.
    QTest::newRow("infinite") << QJsonValue(u"1e999"_s) << -1.0;
}

void TestStationFeed::values()
{
    QFETCH(QJsonValue, value);
    QFETCH(double, expected);
    const StationFeed::Feed feed = feedOf(oneRow({{u"PM2_5"_s, value}}));
    const std::optional<double> pm2_5 = feed.stations.constFirst().values.pm2_5;
    // -1 can mark "none" because a negative figure is refused, so no row expects one as a value.
    if (expected < 0)
        QVERIFY2(!pm2_5, qPrintable(QString::number(pm2_5.value_or(0))));
    else
        QCOMPARE(pm2_5, expected);
}

void TestStationFeed::eachPollutant()
{
    // Each figure from its own key, none from its 24-hour or 8-hour neighbours beside it.
    const StationFeed::Feed feed = feedOf(oneRow({{u"PM2_5"_s, 71}, {u"PM10"_s, u"81"_s}, {u"SO2"_s, 7},
        {u"NO2"_s, u"31"_s}, {u"O3"_s, 42}, {u"CO"_s, u"0.4"_s}}));
    // A reference into the feed, which is why the feed is a named local: taken from a temporary,
    // it would dangle. The six figures all differ, so a key read into the wrong member shows.
    const ChinaAqi::Concentrations &values = feed.stations.constFirst().values;
    QCOMPARE(values.pm2_5, 71.0);
    QCOMPARE(values.pm10, 81.0);
    QCOMPARE(values.so2, 7.0);
    QCOMPARE(values.no2, 31.0);
    QCOMPARE(values.o3, 42.0);
    QCOMPARE(values.co, 0.4);
}

void TestStationFeed::repeatedKey()
{
    // As JavaScript and Qt's own JSON read it, a key given twice counts with its last value.
    QByteArray json = oneRow({{u"PM2_5"_s, 71}});
    // Guards the replacement below. Were this text not found, replace() would change nothing and
    // the test would pass on a key given once. The repetition is made in the text because a
    // QJsonObject keeps one value for each key.
    QVERIFY(json.contains("\"PM2_5\":71"));
    json.replace("\"PM2_5\":71", "\"PM2_5\":5,\"PM2_5\":71");
    QCOMPARE(feedOf(json).stations.constFirst().values.pm2_5, 71.0);
}

void TestStationFeed::rowsLeftOut()
{
    // A station not published this hour, and one still on an earlier hour, are not in the feed.
    QList<Row> rows{station(u"北京市"_s, 70), station(u"北京市"_s, 500), station(u"北京市"_s, 900)};
    rows[1].published = false;
    // Both forms of the time are moved back, since a row with two different hours would test
    // something else.
    rows[2].timePoint = StationRows::timePoint(Hour.addSecs(-3600));
    rows[2].timePointStr = StationRows::timePointStr(Hour.addSecs(-3600));
    const StationFeed::Feed feed = feedOf(StationRows::feed(rows, Hour));
    QCOMPARE(feed.hour, Hour);
    QCOMPARE(feed.stations.size(), 1);
    // The three rows have the figures 70, 500 and 900, so this tells which of them stayed; the
    // count alone would not.
    QCOMPARE(feed.stations.constFirst().values.pm2_5, 70.0);
}

// Two names match when they are equal apart from a closing 市, which either side may leave out. A
// part, an end or a longer form of a name is another place.
void TestStationFeed::cityByName_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("found");

    QTest::newRow("the feed has 市, the name not") << u"北京市"_s << u"北京"_s << true;
    QTest::newRow("the name has 市, the feed not") << u"广州"_s << u"广州市"_s << true;
    QTest::newRow("both have it") << u"娄底市"_s << u"娄底市"_s << true;
    QTest::newRow("part of the name") << u"北京市"_s << u"北"_s << false;
    QTest::newRow("the name's end") << u"呼和浩特市"_s << u"浩特"_s << false;
    QTest::newRow("a longer name") << u"北京市"_s << u"北京市朝阳区"_s << false;
    // Without its 市 this name is empty, and an empty text is contained in every name; it must
    // still find no city.
    QTest::newRow("市 alone") << u"北京市"_s << u"市"_s << false;
}

void TestStationFeed::cityByName()
{
    QFETCH(QString, area);
    QFETCH(QString, city);
    QFETCH(bool, found);
    const StationFeed::Feed feed = feedOf(StationRows::feed({station(area, 40)}, Hour));
    const StationFeed::Answer answer = StationFeed::forCity(feed, city);
    QCOMPARE(answer.match, found ? StationFeed::Match::Found : StationFeed::Match::NotListed);
}

void TestStationFeed::cityFigure()
{
    const StationFeed::Feed feed = feedOf(StationRows::feed(StationRows::standIn(), Hour));

    // Each pollutant averaged over the stations that give it, then the index of the means.
    const StationFeed::Answer beijing = StationFeed::forCity(feed, u"北京"_s);
    // Leaves the test before the dereferences below if there is no figure.
    QVERIFY(beijing.figure);
    QCOMPARE(beijing.figure->stations, 12);
    QCOMPARE(beijing.figure->means.pm2_5, 70.0);
    QCOMPARE(beijing.figure->means.pm10, 80.0);
    QCOMPARE(beijing.figure->means.so2, 1.5); // "<3" everywhere
    QVERIFY(!beijing.figure->means.no2); // "—" everywhere: left out
    QCOMPARE(beijing.figure->index.aqi, 110);
    QCOMPARE(beijing.figure->index.primary, QList{ChinaAqi::Pollutant::PM2_5});
    QCOMPARE(beijing.figure->hour, Hour);

    // A station without any figure is not counted, nor in any mean.
    const StationFeed::Answer guangzhou = StationFeed::forCity(feed, u"广州"_s);
    QVERIFY(guangzhou.figure);
    QCOMPARE(guangzhou.figure->stations, 4);
    QCOMPARE(guangzhou.figure->means.pm2_5, 21.5);

    // A pollutant some stations leave out is the mean of the others.
    QList<Row> rows{station(u"某市"_s, 40, 100), station(u"某市"_s, u"NA"_s, 60), station(u"某市"_s, 60)};
    rows[2].pm10 = QJsonValue::Null;
    const StationFeed::Answer some = StationFeed::forCity(feedOf(StationRows::feed(rows, Hour)), u"某市"_s);
    // All three stations count, as each gives at least one figure. PM2.5 is (40 + 60) / 2 = 50 and
    // PM10 is (100 + 60) / 2 = 80: each sum is divided by the stations that gave that pollutant,
    // not by 3.
    QCOMPARE(some.figure->stations, 3);
    QCOMPARE(some.figure->means.pm2_5, 50.0);
    QCOMPARE(some.figure->means.pm10, 80.0);

    // A city whose stations give nothing has no reading.
    const StationFeed::Answer nothing = StationFeed::forCity(feed, u"呼和浩特"_s);
    // The city is in the feed, so the answer is not NotListed. A caller can then say that the
    // figures are missing this hour rather than that the city is not covered.
    QCOMPARE(nothing.match, StationFeed::Match::NoValues);
    QVERIFY(!nothing.figure);
}

void TestStationFeed::nearby_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("stations"); // 0: none within 15 km
    // The distance of the farthest station counted, rounded up to whole kilometres: 14.4 gives 15,
    // 7.8 gives 8.
    QTest::addColumn<int>("withinKm");

    // Stations due north of the place at 39.82, 39.85, 39.93 and 39.95 N (0.01° of latitude is
    // 1.11 km): from 39.80 N they are 2.2, 5.6, 14.4 and 16.7 km away; from 39.88 N at most 7.8.
    QTest::newRow("three within 15 km") << 39.80 << 116.40 << 3 << 15;
    QTest::newRow("all four") << 39.88 << 116.40 << 4 << 8;
    QTest::newRow("none within 15 km") << 39.50 << 116.40 << 0 << 0;
    // -63.60 is 116.40 - 180: the same latitude on the opposite meridian. A distance that left out
    // or mishandled the longitude would find stations here.
    QTest::newRow("the far side of the Earth") << 39.82 << -63.60 << 0 << 0;
}

void TestStationFeed::nearby()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, stations);
    QFETCH(int, withinKm);
    QList<Row> rows;
    for (const double north : {39.82, 39.85, 39.93, 39.95})
        rows.append({u"北京市"_s, u"某站"_s, north, 116.40, 60, 70});
    const StationFeed::Feed feed = feedOf(StationRows::feed(rows, Hour));
    const StationFeed::Answer answer = StationFeed::near(feed, latitude, longitude);
    if (stations == 0) {
        QCOMPARE(answer.match, StationFeed::Match::NotListed);
        return;
    }
    QVERIFY(answer.figure);
    QCOMPARE(answer.figure->stations, stations);
    // No row expects -1, so a figure without a distance fails the comparison.
    QCOMPARE(answer.figure->withinKm.value_or(-1), withinKm);
}

// The age counts from the feed's hour, and the limit belongs to the current side: a feed of 14:00
// is still good at 17:00 and stale at 17:01.
void TestStationFeed::stale()
{
    const StationFeed::Feed feed = feedOf(oneRow({}));
    QVERIFY(!StationFeed::isStale(feed, Hour.addSecs(3 * 3600)));
    QVERIFY(StationFeed::isStale(feed, Hour.addSecs(3 * 3600 + 60)));
}

void TestStationFeed::line_data()
{
    QTest::addColumn<QString>("city");
    // An empty value gives the wording for a whole city, a number the one that names the radius.
    QTest::addColumn<std::optional<int>>("withinKm");
    QTest::addColumn<QString>("line");

    QTest::newRow("a city")
        << u"北京"_s << std::optional<int>()
        << u"北京空气质量指数：110 轻度污染 首要污染物 PM2.5 PM2.5：70 PM10：80（国控站点 12 个均值，14:00）"_s;
    QTest::newRow("a district")
        << u"朝阳区"_s << std::optional<int>(6)
        << u"朝阳区空气质量指数：110 轻度污染 首要污染物 PM2.5 PM2.5：70 PM10：80（国控站点 12 个，6 km 内均值，14:00）"_s;
}

void TestStationFeed::line()
{
    QFETCH(QString, city);
    QFETCH(std::optional<int>, withinKm);
    QFETCH(QString, line);
    const StationFeed::Feed feed = feedOf(StationRows::feed(StationRows::standIn(), Hour));
    // A figure of the test's own, since withinKm is overwritten below. The numbers stay those of
    // the 12 stations in both rows, so only the wording can differ.
    StationFeed::Figure figure = *StationFeed::forCity(feed, u"北京"_s).figure;
    figure.withinKm = withinKm;
    QCOMPARE(StationFeed::readingLine(city, figure), line);
}

// Runs on a QCoreApplication, without a display. The .moc is included because the Q_OBJECT class
// is defined in a .cpp.
QTEST_GUILESS_MAIN(TestStationFeed)
#include "tst_station_feed.moc"
