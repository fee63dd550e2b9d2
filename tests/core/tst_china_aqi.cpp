// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityLevel.h"
#include "ChinaAqi.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using ChinaAqi::Pollutant;

Q_DECLARE_METATYPE(ChinaAqi::Concentrations)

class TestChinaAqi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iaqi_data();
    void iaqi();
    void index_data();
    void index();
    void levelOfTheCheck();
};

void TestChinaAqi::iaqi_data()
{
    QTest::addColumn<Pollutant>("pollutant");
    QTest::addColumn<double>("concentration");
    QTest::addColumn<int>("expected");

    // Table 1 of the standard, as the real-time platform uses it: each breakpoint gives its IAQI,
    // and half-way between two gives the IAQI half-way between theirs.
    const int steps[] = {0, 50, 100, 150, 200, 300, 400, 500};
    const struct
    {
        Pollutant pollutant;
        QList<double> breakpoints;
    } tables[] = {
        {Pollutant::PM2_5, {0, 35, 75, 115, 150, 250, 350, 500}}, // 24 h
        {Pollutant::PM10, {0, 50, 150, 250, 350, 420, 500, 600}}, // 24 h
        {Pollutant::O3, {0, 160, 200, 300, 400, 800, 1000, 1200}}, // 1 h
        {Pollutant::NO2, {0, 100, 200, 700, 1200, 2340, 3090, 3840}}, // 1 h
        {Pollutant::SO2, {0, 150, 500, 650, 800}}, // 1 h, up to 800
        {Pollutant::CO, {0, 5, 10, 35, 60, 90, 120, 150}}, // 1 h, mg/m³
    };
    for (const auto &table : tables) {
        const QString name = ChinaAqi::name(table.pollutant);
        for (qsizetype i = 0; i < table.breakpoints.size(); ++i) {
            const double bp = table.breakpoints[i];
            QTest::addRow("%s at %g", qPrintable(name), bp) << table.pollutant << bp << steps[i];
            if (i == 0)
                continue;
            const double mid = (table.breakpoints[i - 1] + bp) / 2;
            QTest::addRow("%s at %g", qPrintable(name), mid)
                << table.pollutant << mid << (steps[i - 1] + steps[i]) / 2;
        }
    }

    // Above 800 µg/m³ the hour's SO2 has no 1-hour IAQI: the 24-hour table takes over, at 200.
    QTest::newRow("SO2 above 800") << Pollutant::SO2 << 801.0 << 201; // 200.125
    QTest::newRow("SO2 at 1200") << Pollutant::SO2 << 1200.0 << 250;
    QTest::newRow("SO2 at 1600") << Pollutant::SO2 << 1600.0 << 300;
    QTest::newRow("SO2 at 2100") << Pollutant::SO2 << 2100.0 << 400;
    QTest::newRow("SO2 at 2620") << Pollutant::SO2 << 2620.0 << 500;
    QTest::newRow("SO2 beyond the scale") << Pollutant::SO2 << 5000.0 << 500;

    // Rounded up, never to the nearest.
    QTest::newRow("the check: PM2.5 at 50") << Pollutant::PM2_5 << 50.0 << 69; // 68.75
    QTest::newRow("just above a breakpoint") << Pollutant::PM2_5 << 35.1 << 51; // 50.125
    QTest::newRow("just above zero") << Pollutant::NO2 << 0.1 << 1; // 0.05
    // Whole in decimals, a hair above in binary: no step up.
    QTest::newRow("PM2.5 at 4.9 is 7") << Pollutant::PM2_5 << 4.9 << 7;
    QTest::newRow("PM10 at 352.1 is 203") << Pollutant::PM10 << 352.1 << 203;
    QTest::newRow("O3 at 160.8 is 51") << Pollutant::O3 << 160.8 << 51;
    QTest::newRow("CO at 1.1 is 11") << Pollutant::CO << 1.1 << 11;

    QTest::newRow("PM2.5 beyond the scale") << Pollutant::PM2_5 << 800.0 << 500;
    QTest::newRow("CO beyond the scale") << Pollutant::CO << 1e300 << 500;
    QTest::newRow("negative") << Pollutant::PM10 << -1.0 << -1;
    QTest::newRow("not a number") << Pollutant::O3 << std::numeric_limits<double>::quiet_NaN() << -1;
    QTest::newRow("infinite") << Pollutant::NO2 << std::numeric_limits<double>::infinity() << -1;
}

void TestChinaAqi::iaqi()
{
    QFETCH(Pollutant, pollutant);
    QFETCH(double, concentration);
    QFETCH(int, expected);
    QCOMPARE(ChinaAqi::iaqi(pollutant, concentration).value_or(-1), expected);
}

void TestChinaAqi::index_data()
{
    QTest::addColumn<ChinaAqi::Concentrations>("concentrations");
    QTest::addColumn<int>("aqi"); // -1: no index
    QTest::addColumn<QStringList>("primary");
    QTest::addColumn<QStringList>("present");

    const QStringList all{u"PM2.5"_s, u"PM10"_s, u"O3"_s, u"NO2"_s, u"SO2"_s, u"CO"_s};
    QTest::newRow("nothing given") << ChinaAqi::Concentrations{} << -1 << QStringList() << QStringList();
    QTest::newRow("the check: PM2.5 50 alone")
        << ChinaAqi::Concentrations{.pm2_5 = 50} << 69 << QStringList{u"PM2.5"_s} << QStringList{u"PM2.5"_s};
    // A day in a city: the largest IAQI is the AQI, whichever pollutant gives it.
    QTest::newRow("ozone leads")
        << ChinaAqi::Concentrations{.pm2_5 = 20, .pm10 = 40, .o3 = 250, .no2 = 30, .so2 = 8, .co = 0.5} << 125
        << QStringList{u"O3"_s} << all;
    QTest::newRow("CO leads, in mg/m³") << ChinaAqi::Concentrations{.pm2_5 = 10, .co = 20} << 120
                                        << QStringList{u"CO"_s} << QStringList{u"PM2.5"_s, u"CO"_s};
    // Two pollutants at the same IAQI are both primary.
    QTest::newRow("two primary") << ChinaAqi::Concentrations{.pm2_5 = 75, .pm10 = 150, .no2 = 40} << 100
                                 << QStringList{u"PM2.5"_s, u"PM10"_s}
                                 << QStringList{u"PM2.5"_s, u"PM10"_s, u"NO2"_s};
    // At 50 and below no pollutant is named.
    QTest::newRow("good air names none") << ChinaAqi::Concentrations{.pm2_5 = 35, .pm10 = 20} << 50
                                         << QStringList() << QStringList{u"PM2.5"_s, u"PM10"_s};
    QTest::newRow("just above good names one")
        << ChinaAqi::Concentrations{.pm2_5 = 35.1, .pm10 = 20} << 51 << QStringList{u"PM2.5"_s}
        << QStringList{u"PM2.5"_s, u"PM10"_s};
    QTest::newRow("zero is a value") << ChinaAqi::Concentrations{.so2 = 0} << 0 << QStringList()
                                     << QStringList{u"SO2"_s};
    // A value the model cannot give counts as none.
    QTest::newRow("negative counts as none") << ChinaAqi::Concentrations{.pm2_5 = -5, .pm10 = 100} << 75
                                             << QStringList{u"PM10"_s} << QStringList{u"PM10"_s};
    QTest::newRow("only a negative") << ChinaAqi::Concentrations{.pm2_5 = -5} << -1 << QStringList()
                                     << QStringList();
    QTest::newRow("beyond the scale")
        << ChinaAqi::Concentrations{.pm2_5 = 900, .pm10 = 900} << 500 << QStringList{u"PM2.5"_s, u"PM10"_s}
        << QStringList{u"PM2.5"_s, u"PM10"_s};
}

void TestChinaAqi::index()
{
    QFETCH(ChinaAqi::Concentrations, concentrations);
    QFETCH(int, aqi);
    QFETCH(QStringList, primary);
    QFETCH(QStringList, present);

    const std::optional<ChinaAqi::Index> index = ChinaAqi::compute(concentrations);
    QCOMPARE(index.has_value(), aqi >= 0);
    if (!index)
        return;
    QCOMPARE(index->aqi, aqi);
    QStringList names;
    for (const Pollutant pollutant : index->primary)
        names.append(ChinaAqi::name(pollutant));
    QCOMPARE(names, primary);
    QStringList withIaqi;
    int largest = 0;
    for (const ChinaAqi::PollutantIndex &sub : index->iaqi) {
        withIaqi.append(ChinaAqi::name(sub.pollutant));
        QCOMPARE(sub.iaqi, ChinaAqi::iaqi(sub.pollutant, *ChinaAqi::valueOf(concentrations, sub.pollutant)));
        largest = std::max(largest, sub.iaqi);
    }
    QCOMPARE(withIaqi, present);
    QCOMPARE(largest, aqi);
}

void TestChinaAqi::levelOfTheCheck()
{
    // PM2.5 of 50 µg/m³ is 良 in China, where the US scale makes it unhealthy for sensitive groups.
    const AirQualityLevel::Level &level = AirQualityLevel::forIndex(ChinaAqi::compute({.pm2_5 = 50})->aqi);
    QCOMPARE(level.grade, 2);
    QCOMPARE(level.name, u"良");
}

QTEST_APPLESS_MAIN(TestChinaAqi)
#include "tst_china_aqi.moc"
