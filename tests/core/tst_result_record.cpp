// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityLevel.h"
#include "LookupResult.h"
#include "ResultRecord.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// A result as the command line's JSON record: every field, null where there is none, for the
// kinds of result a city can end with. The program's own runs are tst_cli.
class TestResultRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void record_data();
    void record();
    void oneLine_data();
    void oneLine();
};

void TestResultRecord::record_data()
{
    QTest::addColumn<LookupResult>("result");
    // The record as JSON, its keys in order.
    QTest::addColumn<QByteArray>("json");

    // The optional fields left at their defaults come out as null. The source is not set either,
    // yet is written as search, because there is a reading.
    LookupResult page;
    page.city = u"成都"_s;
    page.outcome = LookupResult::Outcome::Reading;
    page.line = u"成都空气质量指数：\n 80 良"_s;
    page.index = 80;
    // The result keeps only the address of the level, so the object behind it has to outlive this
    // function: record() reads it later.
    page.level = &AirQualityLevel::forIndex(80);
    page.message = LookupResult::readingMessage(page.city, 80, *page.level);
    // Advice, message and scale come from the program's own code and are pasted in unescaped. The
    // row therefore checks which key they land under, not their wording, and they must hold no
    // quote or backslash.
    QTest::newRow("a search page's reading")
        << page
        << QByteArray(R"({"advice":")" + page.level->advice.toString().toUtf8() +
               R"(","aqi":80,"city":"成都","level":2,"level_name":"良","line":"成都空气质量指数： 80 良",)"
               R"("message":")" +
               page.message.toUtf8() +
               R"(","observed":null,"outcome":"reading","pollutants":null,"primary_pollutant":null,"reasons":null,)"
               R"("scale":")" +
               LookupResult::Scale.toString().toUtf8() +
               R"(","search_outcome":null,"second_source":null,"source":"search","stations":null,"within_km":null})");

    // Starts as a copy, so the line, level and message stay the same and the two records differ
    // only in what is set below.
    LookupResult model = page;
    model.source = LookupResult::Source::OpenMeteo;
    // 28800 seconds are 8 hours, which the record writes as the offset +08:00 after the local
    // time.
    model.observed = QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone(28800));
    model.primaryPollutant = u"PM2.5"_s;
    // PM2.5 goes in first but CO comes out first, as the record orders pollutants by name. The
    // whole value 50 is written without a decimal point.
    model.concentrations = {{u"PM2.5"_s, 50}, {u"CO"_s, 0.5}};
    // When the reading comes from elsewhere, the search's own failure is kept in these two fields,
    // and comes out under search_outcome and reasons.
    model.searchOutcome = LookupResult::Outcome::Blocked;
    model.searchMessage = u"搜索网站要求人机验证，没有给出成都的结果。"_s;
    QTest::newRow("a model's reading after a robot check")
        << model
        << QByteArray(R"({"advice":")" + page.level->advice.toString().toUtf8() +
               R"(","aqi":80,"city":"成都","level":2,"level_name":"良","line":"成都空气质量指数： 80 良",)"
               R"("message":")" +
               page.message.toUtf8() +
               R"(","observed":"2026-12-16T12:00:00+08:00","outcome":"reading","pollutants":{"CO":0.5,"PM2.5":50},)"
               R"("primary_pollutant":"PM2.5","reasons":{"search":"搜索网站要求人机验证，没有给出成都的结果。"},)"
               R"("scale":")" +
               LookupResult::Scale.toString().toUtf8() +
               R"(","search_outcome":"blocked","second_source":null,"source":"open-meteo",)"
               R"("stations":null,"within_km":null})");

    // Without a reading, the reason given under search is the result's own message, not
    // searchMessage as in the row before. Source and scale are null, as there is no reading for
    // them to describe.
    LookupResult none;
    none.city = u"无城"_s;
    none.outcome = LookupResult::Outcome::NoReading;
    none.message = u"没有读数。"_s;
    none.secondSourceMessage = u"Open-Meteo 没有找到“无城”。"_s;
    QTest::newRow("no reading from either")
        << none
        << QByteArray(R"({"advice":null,"aqi":null,"city":"无城","level":null,"level_name":null,"line":null,)"
                      R"("message":"没有读数。","observed":null,"outcome":"no-reading","pollutants":null,)"
                      R"("primary_pollutant":null,"reasons":{"search":"没有读数。"},"scale":null,)"
                      R"("search_outcome":null,"second_source":"Open-Meteo 没有找到“无城”。","source":null,)"
                      R"("stations":null,"within_km":null})");
}

void TestResultRecord::record()
{
    QFETCH(LookupResult, result);
    QFETCH(QByteArray, json);
    const QString line = ResultRecord::jsonLine(ResultRecord::of(result));
    // Compared as text and not as parsed JSON, so the order of the keys and the lack of spaces
    // between them count too.
    QCOMPARE(line, QString::fromUtf8(json));
    QVERIFY(!line.contains(u'\n'));
    QVERIFY(QJsonDocument::fromJson(line.toUtf8()).isObject());
}

void TestResultRecord::oneLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("already one") << u"北京空气质量指数：80 良"_s << u"北京空气质量指数：80 良"_s;
    // Each break, with the white space around it, is one space.
    QTest::newRow("breaks") << u"北京空气质量指数： \t\n  80\n良"_s << u"北京空气质量指数： 80 良"_s;
}

void TestResultRecord::oneLine()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(ResultRecord::oneLine(line), expected);
}

// addColumn and QFETCH carry the result through Qt's meta-type system, which has to know the type.
Q_DECLARE_METATYPE(LookupResult)

QTEST_APPLESS_MAIN(TestResultRecord)
#include "tst_result_record.moc"
