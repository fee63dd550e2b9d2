// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The benchmark's verdicts: the ratio, its interval and whether a goal is met, on samples whose
// answers are known.
#include "Verdict.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Checks the steps a benchmark figure goes through: intervalRank says how far in from the ends of
// the sorted pairwise ratios the interval begins, ratio turns two samples into an estimate with a
// low and a high end, judge holds these against a limit, and text prints them. Bad figures have to
// show at the end of that path as a NaN estimate, an undecided outcome and a question mark. A slot
// ending in _data fills the table for the slot it is named after, which QTest runs once per row.
class TestVerdict : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intervalRank_data();
    void intervalRank();
    void ratio_data();
    void ratio();
    void judge_data();
    void judge();
    void text_data();
    void text();
    void noEstimateFromBadFigures_data();
    void noEstimateFromBadFigures();
};

void TestVerdict::intervalRank_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("confidence");
    // Rank 0 means there is no interval at this confidence. Otherwise it counts from 1: 14 for
    // eight and eight picks the 14th smallest and the 14th largest of the 64 ratios.
    QTest::addColumn<int>("rank");

    // Published two-sided 5 % critical values of U, plus one: the interval drops the `rank - 1`
    // smallest and largest differences.
    QTest::newRow("3 and 3: no interval at 95 %") << 3 << 3 << 0.95 << 0;
    // The smallest samples of equal size that give an interval at 95 %: the two most extreme of
    // the 70 arrangements make 2/70, about 2.9 %. Three and three have 20 arrangements, and 2/20
    // is already 10 %.
    QTest::newRow("4 and 4") << 4 << 4 << 0.95 << 1;
    QTest::newRow("5 and 5") << 5 << 5 << 0.95 << 3;
    QTest::newRow("7 and 7") << 7 << 7 << 0.95 << 9;
    QTest::newRow("8 and 8") << 8 << 8 << 0.95 << 14;
    QTest::newRow("10 and 10") << 10 << 10 << 0.95 << 24;
    QTest::newRow("6 and 8") << 6 << 8 << 0.95 << 9;
    QTest::newRow("8 and 6, same") << 8 << 6 << 0.95 << 9;
    QTest::newRow("20 and 20") << 20 << 20 << 0.95 << 128;
    // 1 % two-sided: U 16 for 10 and 10.
    QTest::newRow("10 and 10 at 99 %") << 10 << 10 << 0.99 << 17;
    QTest::newRow("empty") << 0 << 8 << 0.95 << 0;
}

void TestVerdict::intervalRank()
{
    QFETCH(int, m);
    QFETCH(int, n);
    QFETCH(double, confidence);
    QFETCH(int, rank);
    QCOMPARE(Verdict::intervalRank(m, n, confidence), rank);
}

void TestVerdict::ratio_data()
{
    QTest::addColumn<QList<double>>("program");
    QTest::addColumn<QList<double>>("reference");
    QTest::addColumn<double>("estimate");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // Each process's median of later lookups in three runs of eight rounds (ms): the program and
    // the reference it is judged by. The answers were worked out apart from this code, by listing
    // every arrangement of the ranks for the tail.
    QTest::newRow("eight rounds, slow spell in one")
        << QList<double>{38.3, 35.0, 35.9, 38.0, 36.4, 36.2, 41.3, 47.0}
        << QList<double>{34.9, 29.3, 31.6, 35.0, 33.9, 31.8, 42.9, 32.1} << 1.1318730345 << 1.0372492837
        << 1.2423208191;
    QTest::newRow("eight rounds, wide") << QList<double>{36.3, 39.7, 36.8, 35.0, 39.6, 46.0, 40.6, 32.6}
                                        << QList<double>{34.2, 29.6, 38.1, 33.9, 39.2, 42.7, 38.1, 29.5}
                                        << 1.0656167979 << 0.9387755102 << 1.2263513514;
    QTest::newRow("eight rounds, narrow") << QList<double>{33.8, 38.1, 33.9, 31.2, 32.9, 33.8, 32.2, 33.2}
                                          << QList<double>{31.0, 35.4, 30.9, 29.2, 28.5, 28.6, 32.5, 32.2}
                                          << 1.0903225806 << 1.0123076923 << 1.1649122807;
    // The 30 ratios can be checked by hand. The rank is 4, so low is the fourth smallest, 11/25 =
    // 0.44, and high the fourth largest, 14/22 = 0.636. The estimate is the geometric mean of the
    // middle two, 11/21 and 13/24, which gives 0.53266; their arithmetic mean would be 0.53274 and
    // fail.
    QTest::newRow("five and six") << QList<double>{10, 11, 12, 13, 14}
                                  << QList<double>{20, 21, 22, 23, 24, 25} << 0.5326632696 << 0.44
                                  << 0.6363636364;
    // The same spread scaled: the estimate is the scale, whatever the spread.
    QTest::newRow("scaled copy") << QList<double>{30, 45, 33, 60, 31}
                                 << QList<double>{20, 30, 22, 40, 20.6666666667} << 1.5 << 0.825
                                 << 2.7272727273;
    // The median of the nine ratios is still 2, but with rank 0 the interval is left open from 0
    // to infinity.
    QTest::newRow("too few for an interval")
        << QList<double>{2, 4, 6} << QList<double>{1, 2, 3} << 2.0 << 0.0 << qInf();
}

void TestVerdict::ratio()
{
    QFETCH(QList<double>, program);
    QFETCH(QList<double>, reference);
    QFETCH(double, estimate);
    QFETCH(double, low);
    QFETCH(double, high);
    const Verdict::Ratio r = Verdict::ratio(program, reference);
    QVERIFY2(std::abs(r.estimate - estimate) < 1e-6, qPrintable(Verdict::text(r)));
    QVERIFY2(std::abs(r.low - low) < 1e-6, qPrintable(Verdict::text(r)));
    // Infinity minus infinity is NaN, which fails any comparison, so an open upper end needs its
    // own test.
    QVERIFY2(
        std::isinf(high) ? std::isinf(r.high) : std::abs(r.high - high) < 1e-6, qPrintable(Verdict::text(r)));
    // The program's figures and the reference's swapped give the inverse ratio and interval.
    const Verdict::Ratio inverse = Verdict::ratio(reference, program);
    // This holds for an even number of ratios only because the middle two are averaged
    // geometrically. The interval's product is skipped for an open interval, where it would be 0
    // times infinity.
    QVERIFY(std::abs(inverse.estimate * r.estimate - 1) < 1e-9);
    if (!std::isinf(high))
        QVERIFY(std::abs(inverse.low * r.high - 1) < 1e-9);
}

void TestVerdict::judge_data()
{
    QTest::addColumn<QList<double>>("program");
    QTest::addColumn<QList<double>>("reference");
    QTest::addColumn<double>("limit");
    QTest::addColumn<Verdict::Outcome>("outcome");

    const QList<double> reference{30.1, 31.4, 29.8, 30.6, 32.0, 30.3, 29.5, 31.0};
    // Two single ratios exceed the limit, the larger being 33.1/29.5 = 1.12, but they are among
    // the 13 dropped at the top, so the interval stays below 1.1.
    QTest::newRow("well below the goal") << QList<double>{31.0, 32.2, 30.8, 31.5, 33.1, 31.2, 30.4, 31.9}
                                         << reference << 1.1 << Verdict::Outcome::Met;
    // Even the smallest ratio, 35.3/32.0 = 1.103, is above the limit.
    QTest::newRow("well above the goal") << QList<double>{36.0, 37.1, 35.6, 36.6, 38.2, 36.2, 35.3, 37.0}
                                         << reference << 1.1 << Verdict::Outcome::NotMet;
    // The estimate is below the goal, but one process's slow spell leaves it within reach.
    QTest::newRow("estimate below, interval across")
        << QList<double>{38.3, 35.0, 35.9, 38.0, 36.4, 36.2, 41.3, 47.0}
        << QList<double>{34.9, 29.3, 31.6, 35.0, 33.9, 31.8, 42.9, 32.1} << 1.2
        << Verdict::Outcome::Undecided;
    // The ratios are all near 0.2, far below the limit, yet the open interval must keep this from
    // counting as met.
    QTest::newRow("three of each never decide")
        << QList<double>{10, 10.1, 10.2} << QList<double>{50, 50.1, 50.2} << 1.1
        << Verdict::Outcome::Undecided;
}

void TestVerdict::judge()
{
    QFETCH(QList<double>, program);
    QFETCH(QList<double>, reference);
    QFETCH(double, limit);
    QFETCH(Verdict::Outcome, outcome);
    const Verdict::Ratio r = Verdict::ratio(program, reference);
    // Comparing names lets a failure show them, but two outcomes sharing one name would pass as
    // equal.
    QCOMPARE(Verdict::name(Verdict::judge(r, limit)), Verdict::name(outcome));
}

void TestVerdict::text_data()
{
    QTest::addColumn<double>("estimate");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("text");

    QTest::newRow("interval") << 1.0903225806 << 1.0123076923 << 1.1649122807 << u"1.09x [1.01, 1.16]"_s;
    QTest::newRow("too few") << 2.0 << 0.0 << qInf() << u"2.00x [too few for an interval]"_s;
    // The ends are the same as in the row before, so the NaN estimate has to take precedence over
    // the note on too few figures.
    QTest::newRow("no estimate") << qQNaN() << 0.0 << qInf() << u"?"_s;
}

void TestVerdict::text()
{
    QFETCH(double, estimate);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, text);
    QCOMPARE(Verdict::text({estimate, low, high}), text);
}

void TestVerdict::noEstimateFromBadFigures_data()
{
    QTest::addColumn<QList<double>>("program");
    QTest::addColumn<QList<double>>("reference");

    QTest::newRow("no program figures") << QList<double>{} << QList<double>{1, 2, 3, 4};
    // One bad figure spoils the whole sample. It must not be dropped, which would leave three
    // figures and a plausible estimate.
    QTest::newRow("a zero") << QList<double>{1, 2, 0, 4} << QList<double>{1, 2, 3, 4};
    QTest::newRow("not a number") << QList<double>{1, 2, 3, 4} << QList<double>{1, qQNaN(), 3, 4};
}

void TestVerdict::noEstimateFromBadFigures()
{
    QFETCH(QList<double>, program);
    QFETCH(QList<double>, reference);
    const Verdict::Ratio r = Verdict::ratio(program, reference);
    QVERIFY(std::isnan(r.estimate));
    // With four figures on each side, a valid estimate would easily meet so high a limit, so only
    // the missing estimate can make this undecided.
    QCOMPARE(Verdict::judge(r, 1e9), Verdict::Outcome::Undecided);
    QCOMPARE(Verdict::text(r), u"?"_s);
}

QTEST_APPLESS_MAIN(TestVerdict)
#include "tst_verdict.moc"
