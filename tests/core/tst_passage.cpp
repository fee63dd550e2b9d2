// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityLevel.h"
#include "AirQualityPassage.h"
#include "LookupResult.h"
#include "ResultLines.h"

#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// Tests how the text of a search page becomes a reading: a passage is cut out between two labels,
// the number in it is read and graded, and a LookupResult is built from that. Qt Test calls a slot
// ending in _data first and then runs its partner once per row, so the rows hold the cases.
// levels() puts a row through the number parser and then through the whole evaluation, so the two
// have to agree. Another slot compares the level table with the SVG chart, so neither can change
// alone.
class TestPassage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cut_data();
    void cut();
    void holds_data();
    void holds();
    void levels_data();
    void levels();
    void levelsAreTheChartsOwn();
    void cityWithPlaceholders();
};

void TestPassage::cut_data()
{
    // QString() as the expected passage means that nothing was cut. QCOMPARE treats a null and an
    // empty string as equal, so these rows do not settle which of the two comes back.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("passage");

    QTest::newRow("reading") << u"甲空气质量指数： 85 良\n数据来源：乙"_s << u"空气质量指数： 85 良"_s;
    QTest::newRow("no end label") << u"空气质量指数： 85 良"_s << QString();
    // Every result page for the query names the index: without the label it holds no reading.
    QTest::newRow("no start label") << u"本市空气质量指数较好 数据来源：乙"_s << QString();
    QTest::newRow("result page without a reading")
        << u"搜索结果：杭州空气质量指数\n抱歉，没有找到与“杭州空气质量指数”相关的网页。\n数据来源：百科"_s
        << QString();
    QTest::newRow("noise removed") << u"空气质量指数：_PM2.5监测网 70 数据来源：乙"_s
                                   << u"空气质量指数： 70"_s;
    // Taking the noise out of the middle joins the pieces around it, _PM2. and 5监测网, into the same
    // text again. That text has to stay: a removal repeated until nothing is found would fail
    // here.
    QTest::newRow("noise removed in one pass")
        << u"空气质量指数：_PM2._PM2.5监测网5监测网 数据来源："_s << u"空气质量指数：_PM2.5监测网"_s;
    QTest::newRow("blank page") << u"  \n\t \r\n "_s << QString();
    QTest::newRow("empty page") << QString() << QString();
    QTest::newRow("no phrase") << u"今日天气 晴 数据来源：乙"_s << QString();
    QTest::newRow("end label first") << u"数据来源：乙 空气质量指数： 60"_s << QString();
    // The end label is looked for after the start label, so the one at the front is passed over.
    QTest::newRow("end label before start label kept out")
        << u"数据来源：甲 空气质量指数： 60 数据来源：乙"_s << u"空气质量指数： 60"_s;
    QTest::newRow("first start label wins")
        << u"空气质量指数： 1 空气质量指数： 2 数据来源："_s << u"空气质量指数： 1 空气质量指数： 2"_s;
    QTest::newRow("half-width colon is not the label")
        << u"空气质量指数: 55 数据来源:乙 数据来源：丙"_s << QString();
    // The trimming is not that of QString::trimmed(), which would leave U+001F at the end and, in
    // the next row, take the no-break space away.
    QTest::newRow("controls trimmed, inner kept")
        << u"\x01 空气质量指数：\n 33 \n轻度\x1f 数据来源："_s << u"空气质量指数：\n 33 \n轻度"_s;
    QTest::newRow("non-breaking space is not trimmed")
        << u"空气质量指数： 9\u00a0数据来源："_s << u"空气质量指数： 9\u00a0"_s;
    QTest::newRow("label only") << u"空气质量指数：数据来源："_s << u"空气质量指数："_s;
}

void TestPassage::cut()
{
    QFETCH(QString, page);
    QFETCH(QString, passage);
    QCOMPARE(AirQualityPassage::cut(page), passage);
}

void TestPassage::holds_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("held");

    const QStringList memo{u"北京空气质量指数：AQI 85"_s, u"上海空气质量指数： 60"_s, u"第二行"_s};
    QTest::newRow("same line") << memo << u"上海空气质量指数： 60"_s << u"zh_CN"_s << true;
    QTest::newRow("other letter case") << memo << u"北京空气质量指数：aqi 85"_s << u"zh_CN"_s << true;
    QTest::newRow("part of a line") << memo << u"北京空气质量指数"_s << u"zh_CN"_s << false;
    QTest::newRow("several lines as a run")
        << memo << u"上海空气质量指数： 60\n第二行"_s << u"zh_CN"_s << true;
    QTest::newRow("lines not in a run")
        << memo << u"北京空气质量指数：AQI 85\n第二行"_s << u"zh_CN"_s << false;
    QTest::newRow("empty area") << QStringList{QString()} << u"北京"_s << u"zh_CN"_s << false;
    // Turkish lowers İ to a plain i, while the general Unicode mapping gives i and a combining
    // dot, which is not equal to izmir. The locale therefore has to reach the comparison.
    QTest::newRow("turkish dotted capital I") << QStringList{u"İzmir"_s} << u"izmir"_s << u"tr_TR"_s << true;
    // Digits of another width make another line here, although the index parser reads both widths
    // as the same number.
    QTest::newRow("width differs") << QStringList{u"北京 85"_s} << u"北京 ８５"_s << u"zh_CN"_s << false;
}

void TestPassage::holds()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, entry);
    QFETCH(QString, locale);
    QFETCH(bool, held);
    QCOMPARE(ResultLines::holds(lines, entry, QLocale(locale)), held);
}

void TestPassage::levels_data()
{
    QTest::addColumn<QString>("passage");
    QTest::addColumn<int>("index"); // -1: no number
    // Compared only when a number is found; 0 just fills the column otherwise.
    QTest::addColumn<int>("grade");
    QTest::addColumn<QString>("message");

    // Both edges of a grade are tried, so a limit off by one shows: 50 is still grade 1 and 51 is
    // grade 2. The last grade has no upper edge, only its first value, 301.
    const QList<QPair<int, int>> boundaries{{0, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}, {150, 3}, {151, 4},
        {200, 4}, {201, 5}, {300, 5}, {301, 6}};
    for (const auto &[index, grade] : boundaries)
        QTest::addRow("%d", index) << u"空气质量指数：%1"_s.arg(index) << index << grade << QString();
    QTest::newRow("spaces, tab and ideographic space")
        << u"空气质量指数： \t　85 良"_s << 85 << 2 << u"北京：85，2级 良。可以正常进行室外活动。"_s;
    QTest::newRow("no-break space") << u"空气质量指数：\u00a0151"_s << 151 << 4 << QString();
    QTest::newRow("full-width digits")
        << u"空气质量指数：３０１ 严重"_s << 301 << 6 << u"北京：301，6级 严重。尽量不要留在室外。"_s;
    QTest::newRow("mixed widths") << u"空气质量指数：1０1"_s << 101 << 3 << QString();
    QTest::newRow("leading zeros") << u"空气质量指数：007"_s << 7 << 1 << QString();
    // Twenty nines do not fit in qint64. The result is capped at 1,000,000,000 instead of wrapping
    // round or counting as no number.
    QTest::newRow("huge number") << u"空气质量指数：99999999999999999999"_s << 1'000'000'000 << 6
                                 << QString();
    QTest::newRow("label inside the passage") << u"本市空气质量指数：42 优"_s << 42 << 1 << QString();
    QTest::newRow("word before the number")
        << u"空气质量指数：AQI 85"_s << -1 << 0 << u"搜索结果中北京的空气质量指数没有数值。"_s;
    QTest::newRow("暂无") << u"空气质量指数：暂无"_s << -1 << 0
                          << u"搜索结果中北京的空气质量指数没有数值。"_s;
    // White space is skipped only within the line, so a number on the next line is not taken for
    // the index.
    QTest::newRow("line break before the number") << u"空气质量指数：\n85"_s << -1 << 0 << QString();
    QTest::newRow("sign") << u"空气质量指数：-5"_s << -1 << 0 << QString();
    QTest::newRow("no label") << u"本市空气质量指数较好"_s << -1 << 0 << QString();
    QTest::newRow("half-width colon") << u"空气质量指数:85"_s << -1 << 0 << QString();
}

void TestPassage::levels()
{
    QFETCH(QString, passage);
    QFETCH(int, index);
    QFETCH(int, grade);
    QFETCH(QString, message);

    const std::optional<qint64> found = AirQualityLevel::indexIn(passage);
    QCOMPARE(found.has_value(), index >= 0);
    if (found) {
        QCOMPARE(*found, qint64(index));
        QCOMPARE(AirQualityLevel::forIndex(*found).grade, grade);
    }
    // The same passage on a page, as a lookup sees it.
    NavigationEnd end;
    // The end label lets the passage be cut at all. The space before it is trimmed off again, so
    // the resulting line can be compared with the passage itself.
    end.bodyText = passage + u" 数据来源：站"_s;
    const LookupResult result = LookupResult::evaluate(u"北京"_s, end);
    if (!passage.contains(AirQualityPassage::StartLabel)) {
        // Without the label the page holds no reading at all.
        QCOMPARE(result.outcome, LookupResult::Outcome::NoReading);
        return;
    }
    // A passage without a number is the page's line, but no reading: the other sources are asked.
    QCOMPARE(result.outcome, index >= 0 ? LookupResult::Outcome::Reading : LookupResult::Outcome::NoFigure);
    // The city replaces whatever stood before the label: 本市空气质量指数：42 优 becomes 北京空气质量指数：42 优.
    QCOMPARE(result.line, u"北京"_s + passage.mid(passage.indexOf(AirQualityPassage::StartLabel)));
    QCOMPARE(result.index.has_value(), index >= 0);
    QCOMPARE(result.level != nullptr, index >= 0);
    if (!message.isEmpty())
        QCOMPARE(result.message, message);
}

// Chained QString::arg() calls search text that was already inserted, so a city put in first would
// have its own %1 or %2 filled with a later value. The message has to be built so that the city
// comes through unchanged.
void TestPassage::cityWithPlaceholders()
{
    // A city is typed by the user: "%2" in it is text, not a place for the index.
    NavigationEnd end;
    end.bodyText = u"空气质量指数：85 数据来源：站"_s;
    QCOMPARE(
        LookupResult::evaluate(u"%2%1城"_s, end).message, u"%2%1城：85，2级 良。可以正常进行室外活动。"_s);
}

void TestPassage::levelsAreTheChartsOwn()
{
    // The levels a reading is given are the rows of the chart the window shows: its colours,
    // names and advice, read from the picture's source.
    QFile file(QStringLiteral(LUMORA_STANDARDS_SVG));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QStringList badgeColours, levelTexts, advice, ranges;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = svg.attributes();
        const double x = attributes.value(u"x"_s).toDouble();
        const double y = attributes.value(u"y"_s).toDouble();
        if (svg.name() == u"rect" && attributes.value(u"rx"_s) == u"9")
            badgeColours << attributes.value(u"fill"_s).toString();
        if (svg.name() != u"text" || y < 31 || y > 200)
            continue;
        const QString text = svg.readElementText(QXmlStreamReader::IncludeChildElements);
        // The column tells what a text is: x 112 is a level's name, beyond 150 its advice, the
        // rest a range. Moving a column in the chart means changing these numbers.
        if (x == 112)
            levelTexts << text;
        else if (x > 150)
            advice << text;
        else
            ranges << text;
    }
    // The loop also ends on malformed XML, since atEnd() is true after an error; this check tells
    // that apart from a chart read to its end.
    QVERIFY(!svg.hasError());
    const auto levels = AirQualityLevel::levels();
    QCOMPARE(qsizetype(levels.size()), 6);
    QCOMPARE(badgeColours.size(), 6);
    QCOMPARE(levelTexts.size(), 6);
    QCOMPARE(advice.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const AirQualityLevel::Level &level = levels[i];
        // The colours are compared as text, in zero-padded lower-case hex: 0x00ff00 gives #00ff00,
        // not #ff00. The chart has to write its fills in that form, and rgb must carry no alpha
        // bits.
        QCOMPARE(u"#%1"_s.arg(uint(level.rgb), 6, 16, QChar(u'0')), badgeColours[i]);
        QCOMPARE(LookupResult::levelWords(level), levelTexts[i]);
        QCOMPARE(level.advice, advice[i]);
        QCOMPARE(level.grade, i + 1);
        // Each level starts where the one before it ends.
        if (i > 0)
            QCOMPARE(level.low, levels[i - 1].high + 1);
    }
    QCOMPARE(ranges.constLast(), u">300"_s);
}

QTEST_APPLESS_MAIN(TestPassage)
#include "tst_passage.moc"
