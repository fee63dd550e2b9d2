// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityPassage.h"
#include "ResultLines.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Tests two helpers that work on plain strings: cut(), which takes the reading out of a page's
// text, and holds(), which looks for an entry among lines.
class TestPassage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cut_data();
    void cut();
    void holds_data();
    void holds();
};

// An expected QString() means that no passage is found. String comparison does not tell null from
// empty, so either result passes.
void TestPassage::cut_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("passage");

    QTest::newRow("reading") << u"甲空气质量指数： 85 良\n数据来源：乙"_s << u"空气质量指数： 85 良"_s;
    QTest::newRow("no end label") << u"空气质量指数： 85 良"_s << QString();
    // The phrase without its full-width colon is no start label, so the passage begins at the
    // start of the page.
    QTest::newRow("no start label") << u"本市空气质量指数较好 数据来源：乙"_s << u"本市空气质量指数较好"_s;
    QTest::newRow("noise removed") << u"空气质量指数：_PM2.5监测网 70 数据来源：乙"_s
                                   << u"空气质量指数： 70"_s;
    // Taking out the inner noise text joins the pieces around it into the same text again. That
    // new one stays, because the result is not searched a second time.
    QTest::newRow("noise removed in one pass")
        << u"空气质量指数：_PM2._PM2.5监测网5监测网 数据来源："_s << u"空气质量指数：_PM2.5监测网"_s;
    QTest::newRow("blank page") << u"  \n\t \r\n "_s << QString();
    QTest::newRow("empty page") << QString() << QString();
    QTest::newRow("no phrase") << u"今日天气 晴 数据来源：乙"_s << QString();
    QTest::newRow("end label first") << u"数据来源：乙 空气质量指数： 60"_s << QString();
    // The end label that counts is the one after the start label; the earlier one is passed over.
    QTest::newRow("end label before start label kept out")
        << u"数据来源：甲 空气质量指数： 60 数据来源：乙"_s << u"空气质量指数： 60"_s;
    QTest::newRow("first start label wins")
        << u"空气质量指数： 1 空气质量指数： 2 数据来源："_s << u"空气质量指数： 1 空气质量指数： 2"_s;
    QTest::newRow("half-width colon is not the label")
        << u"空气质量指数: 55 数据来源:乙 数据来源：丙"_s << u"空气质量指数: 55 数据来源:乙"_s;
    QTest::newRow("controls trimmed, inner kept")
        << u"\x01 空气质量指数：\n 33 \n轻度\x1f 数据来源："_s << u"空气质量指数：\n 33 \n轻度"_s;
    // U+00A0 stays at the end, unlike the plain spaces and control characters in the row above.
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
    // An entry of several lines is held when its lines stand next to each other in the list, in
    // the same order.
    QTest::newRow("several lines as a run")
        << memo << u"上海空气质量指数： 60\n第二行"_s << u"zh_CN"_s << true;
    // Both lines are in the list, but another line lies between them.
    QTest::newRow("lines not in a run")
        << memo << u"北京空气质量指数：AQI 85\n第二行"_s << u"zh_CN"_s << false;
    QTest::newRow("empty area") << QStringList{QString()} << u"北京"_s << u"zh_CN"_s << false;
    // Needs the locale: Turkish lowers İ to a plain i, while the usual rules leave a combining dot
    // behind it.
    QTest::newRow("turkish dotted capital I") << QStringList{u"İzmir"_s} << u"izmir"_s << u"tr_TR"_s << true;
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

QTEST_APPLESS_MAIN(TestPassage)
#include "tst_passage.moc"
