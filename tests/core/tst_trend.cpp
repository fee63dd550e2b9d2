// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirTrend.h"
#include "OpenMeteo.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The hour the tests call now: 12:30 in Beijing, given in UTC, so that the series' own offset
// (not the machine's zone) must say which hour it is.
const QDateTime Now(QDate(2026, 12, 16), QTime(4, 30), Qt::UTC);
// The series runs from the start of yesterday: the hour now (12:00 today) is its 37th hour, and
// bar i is series hour i + 13.
constexpr int FirstBarInSeries = 24 + 12 - AirTrend::NowBar;

// PM2.5 (µg/m³) for the 48 bars as runs of equal values; NaN is a null in the answer.
using Runs = QList<std::pair<int, double>>;
constexpr double Null = std::numeric_limits<double>::quiet_NaN();

// Open-Meteo's hourly answer with PM2.5 alone: the bars' hours from `runs`, the other hours of
// the series null, `hours` hours from the start of yesterday.
QByteArray hourlyAnswer(const Runs &runs, int hours = 72)
{
    QList<double> byBar;
    for (const auto &[count, value] : runs)
        byBar.append(QList<double>(count, value));
    QStringList times, values;
    for (int i = 0; i < hours; ++i) {
        times.append(u"\"%1\""_s.arg(
            QDateTime(QDate(2026, 12, 15), QTime(0, 0)).addSecs(i * 3600).toString(u"yyyy-MM-ddTHH:mm"_s)));
        const qsizetype bar = i - FirstBarInSeries;
        const double value = bar >= 0 && bar < byBar.size() ? byBar[bar] : Null;
        values.append(std::isnan(value) ? u"null"_s : QString::number(value));
    }
    return uR"({"latitude":39.9,"longitude":116.4,"utc_offset_seconds":28800,"timezone":"Asia/Shanghai",
        "hourly_units":{"time":"iso8601","pm2_5":"μg/m³"},
        "hourly":{"time":[%1],"pm2_5":[%2]}})"_s.arg(times.join(u','), values.join(u','))
        .toUtf8();
}

QString repeat(QStringView block, int count)
{
    return block.toString().repeated(count);
}

} // namespace

// An hourly series as the trend window and the terminal show it: 48 bars around the hour now,
// the caption over them and the terminal's sparkline.
class TestTrend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void series_data();
    void series();
    void colouring();
};

void TestTrend::series_data()
{
    QTest::addColumn<QByteArray>("answer");
    // One digit per bar: its level's grade, "-" for a missing hour.
    QTest::addColumn<QString>("grades");
    QTest::addColumn<QString>("sparkline");
    QTest::addColumn<QString>("caption");

    // PM2.5 of 35, 50, 130, 100, 200 and 400 µg/m³ give 50, 80, 172, 137, 250 and 434: levels
    // 1, 2, 4, 3, 5 and 6. The scale's top is the highest index, 434.
    QTest::newRow("all six levels")
        << hourlyAnswer({{8, 35}, {8, 50}, {8, 130}, {8, 100}, {8, 200}, {8, 400}})
        << u"111111112222222244444444333333335555555566666666"_s
        << repeat(u"▁", 8) + repeat(u"▂", 8) + repeat(u"▄", 8) + repeat(u"▃", 8) + repeat(u"▅", 8) +
            repeat(u"█", 8)
        << u"过去 24 小时最高 172（4级 中度），现在 172（4级 中度），未来 24 小时最高 434（6级 严重）"_s;
    // Nulls at the start, at the hour now and in the forecast are gaps, not zeros.
    QTest::newRow("missing hours") << hourlyAnswer(
                                          {{3, Null}, {20, 50}, {1, Null}, {6, 35}, {1, Null}, {17, 35}})
                                   << u"---22222222222222222222-111111-11111111111111111"_s
                                   << u"   "_s + repeat(u"█", 20) + u" "_s + repeat(u"▅", 6) + u" "_s +
            repeat(u"▅", 17) << u"过去 24 小时最高 80（2级 良），现在无数据，未来 24 小时最高 50（1级 优）"_s;
    // The series ends 18 hours after now: the caption says how far the forecast goes.
    QTest::newRow("forecast shorter than 24 h")
        << hourlyAnswer({{24, 100}, {24, 50}}, FirstBarInSeries + AirTrend::PastHours + 18)
        << u"333333333333333333333333222222222222222222------"_s
        << repeat(u"█", 24) + repeat(u"▅", 18) + repeat(u" ", 6)
        << u"过去 24 小时最高 137（3级 轻度），现在 137（3级 轻度），未来 18 小时最高 80（2级 良）"_s;
    QTest::newRow("every hour the same")
        << hourlyAnswer({{48, 75}}) << u"3"_s.repeated(48) << repeat(u"█", 48)
        << u"过去 24 小时最高 114（3级 轻度），现在 114（3级 轻度），未来 24 小时最高 114（3级 轻度）"_s;
    // Clean air stays low: the scale reaches at least the top of level 1.
    QTest::newRow("clean air")
        << hourlyAnswer({{48, 10}}) << u"1"_s.repeated(48) << repeat(u"▃", 48)
        << u"过去 24 小时最高 15（1级 优），现在 15（1级 优），未来 24 小时最高 15（1级 优）"_s;
    QTest::newRow("error answer") << QByteArray(R"({"error":true,"reason":"Parameter 'hourly' is invalid"})")
                                  << QString() << QString() << QString();
}

void TestTrend::series()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, grades);
    QFETCH(QString, sparkline);
    QFETCH(QString, caption);

    const OpenMeteo::Read<QList<OpenMeteo::Sample>> read = OpenMeteo::readHourly(answer);
    if (grades.isEmpty()) {
        const auto *fault = std::get_if<OpenMeteo::Fault>(&read);
        QVERIFY(fault);
        QCOMPARE(fault->kind, OpenMeteo::Fault::Kind::ServiceError);
        QCOMPARE(fault->reason, u"Parameter 'hourly' is invalid"_s);
        return;
    }
    const QList<AirTrend::Bar> bars = AirTrend::bars(std::get<QList<OpenMeteo::Sample>>(read), Now);
    QCOMPARE(bars.size(), AirTrend::BarCount);
    QString seen;
    for (const AirTrend::Bar &bar : bars)
        seen += bar.level ? QString::number(bar.level->grade) : u"-"_s;
    QCOMPARE(seen, grades);
    QCOMPARE(AirTrend::sparkline(bars), sparkline);
    QCOMPARE(AirTrend::caption(bars), caption);

    // The hour now is 12:00 in Beijing, and the bars before it are measured, those after it forecast.
    const AirTrend::Bar &now = bars[AirTrend::NowBar];
    QCOMPARE(now.time, QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone(8 * 3600)));
    QCOMPARE(now.hourFromNow, 0);
    QVERIFY(!now.forecast);
    QVERIFY(bars[AirTrend::NowBar + 1].forecast);
    QCOMPARE(bars.constFirst().hourFromNow, -23);
    QCOMPARE(bars.constLast().hourFromNow, 24);
    for (const AirTrend::Bar &bar : bars) {
        QCOMPARE(bar.missing(), bar.level == nullptr);
        // Above 50 the hour names its primary pollutant, PM2.5 being the only one given.
        QCOMPARE(bar.primary.isEmpty(), bar.missing() || *bar.aqi <= 50);
        QVERIFY2(AirTrend::tooltip(bar).startsWith(bar.time.toString(u"M月d日 HH:00"_s)),
            qPrintable(AirTrend::tooltip(bar)));
    }
}

void TestTrend::colouring()
{
    const auto read = OpenMeteo::readHourly(hourlyAnswer({{3, Null}, {21, 130}, {8, 100}, {16, Null}}));
    const QList<AirTrend::Bar> bars = AirTrend::bars(std::get<QList<OpenMeteo::Sample>>(read), Now);
    // Each run of one level in the chart's colour: 中度 0xe8000b, 轻度 0xff7e00; gaps keep the
    // colour before them, and the end resets it.
    QCOMPARE(AirTrend::colouredSparkline(bars),
        u"   \x1b[38;2;232;0;11m"_s + repeat(u"█", 21) + u"\x1b[38;2;255;126;0m"_s + repeat(u"▇", 8) +
            repeat(u" ", 16) + u"\x1b[0m"_s);
    QCOMPARE(AirTrend::tooltip(bars[AirTrend::NowBar]),
        u"12月16日 12:00\n空气质量指数 172，4级 中度\n首要污染物 PM2.5"_s);
    QCOMPARE(AirTrend::tooltip(bars[AirTrend::NowBar + 1]),
        u"12月16日 13:00（预报）\n空气质量指数 137，3级 轻度\n首要污染物 PM2.5"_s);
    QCOMPARE(AirTrend::tooltip(bars.constLast()), u"12月17日 12:00（预报）\n无数据"_s);
    QCOMPARE(AirTrend::ruler(), u"-24h                  现在                  +24h"_s);
}

QTEST_GUILESS_MAIN(TestTrend)
#include "tst_trend.moc"
