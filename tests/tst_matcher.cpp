// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Unit_Ostrel_StringSearch.h"
#include "WildcardReference.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {

// Draws a length from 0 to maxLength, then picks the units one by one from the alphabet. The empty
// string therefore turns up too.
QString randomString(QRandomGenerator &random, QStringView alphabet, int maxLength)
{
    QString s;
    // bounded() excludes its upper limit, hence the + 1: with maxLength 12 the length runs from 0
    // to 12.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i)
        s += alphabet[random.bounded(int(alphabet.size()))];
    return s;
}

} // namespace

// Checks MatchWildcard in three ways: against hand-written verdicts, against referenceMatch on
// random pairs, and on one text of ten million units.
class tst_Matcher : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void agreesWithReference();
    void tenMillionUnits();
};

// table() runs once per row here. A row gives the text, the pattern and whether the pattern must
// cover the whole text.
void tst_Matcher::table_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    // The values have to be streamed in the order in which the columns were added above.
    const auto row = [](const char *name, const QString &text, const QString &pattern, bool expected) {
        QTest::newRow(name) << text << pattern << expected;
    };

    row("empty both", u""_qs, u""_qs, true);
    row("empty text, star", u""_qs, u"*"_qs, true);
    row("empty text, two stars", u""_qs, u"**"_qs, true);
    row("one unit, two stars", u"a"_qs, u"**"_qs, true);
    row("trailing star", u"ab"_qs, u"ab*"_qs, true);
    row("trailing stars", u"ab"_qs, u"ab**"_qs, true);
    // An empty pattern covers only an empty text, as in the first row.
    row("text, empty pattern", u"abc"_qs, u""_qs, false);
    row("question inside", u"abc"_qs, u"a?c"_qs, true);
    row("question needs a unit", u"ac"_qs, u"a?c"_qs, false);
    // The star may stand for nothing, but the question mark still needs one unit.
    row("empty text, question star", u""_qs, u"?*"_qs, false);
    row("no case folding", u"ABC"_qs, u"abc"_qs, false);
    row("phrase inside", u"x空气质量指数y"_qs, u"*空气质量指数*"_qs, true);
    row("phrase alone", u"空气质量指数"_qs, u"*空气质量指数*"_qs, true);
    row("phrase cut short", u"空气质量"_qs, u"*空气质量指数*"_qs, false);

    // Whole-text comparison without stars.
    row("pattern is a prefix", u"abc"_qs, u"ab"_qs, false);
    row("text is a prefix", u"ab"_qs, u"abc"_qs, false);
    row("equal", u"abc"_qs, u"abc"_qs, true);
    // Head and tail must not share text.
    row("head and tail overlap", u"aba"_qs, u"ab*ba"_qs, false);
    // "ab" takes units 0 and 1 and "ba" takes units 2 and 3, so the star stands for nothing. The
    // text "aba" is one unit too short for that.
    row("head and tail touch", u"abba"_qs, u"ab*ba"_qs, true);
    // A later occurrence of a middle segment is needed for the tail to fit.
    row("middle then tail", u"abXcdXef"_qs, u"*X*Xef"_qs, true);
    // The "a" at index 0 gives "azb", which fails on "b". The search has to go on to index 4,
    // where "aqc" fits.
    row("middle with question, first candidate fails", u"azbxaqcz"_qs, u"*a?c*"_qs, true);
    // Here the second candidate, at index 4, reads "aqz" and fails as well.
    row("middle with question, no candidate fits", u"azbxaqz"_qs, u"*a?c*"_qs, false);
    row("middles in wrong order", u"xyzabc"_qs, u"*abc*xyz*"_qs, false);
    row("only questions in a middle", u"abcd"_qs, u"a*??*d"_qs, true);
    // Only "b" lies between the head and the tail, and two question marks need two units.
    row("only questions, no room", u"abd"_qs, u"a*??*d"_qs, false);

    // U+0000 is an ordinary unit: nothing is cut there.
    const QString nul(QChar(0));
    row("NUL equal", u"a"_qs + nul + u"b"_qs, u"a"_qs + nul + u"b"_qs, true);
    row("NUL, differs after it", u"a"_qs + nul + u"b"_qs, u"a"_qs + nul + u"c"_qs, false);
    row("NUL, pattern stops at it", u"a"_qs + nul + u"b"_qs, u"a"_qs + nul, false);
    row("NUL against question", u"a"_qs + nul + u"b"_qs, u"a?b"_qs, true);
    // The segment x, U+0000, y is found at index 1 of the text.
    row("NUL in a middle segment", u"xx"_qs + nul + u"yy"_qs, u"*x"_qs + nul + u"y*"_qs, true);
    row("NUL in pattern, not in text", u"axb"_qs, u"a"_qs + nul + u"b"_qs, false);

    // Characters outside the BMP are two code units each.
    const QString face = u"\U0001F600"_qs; // U+1F600, a surrogate pair
    row("pair against one question", face, u"?"_qs, false);
    row("pair against two questions", face, u"??"_qs, true);
    row("question for the high half", face, u"?"_qs + face.at(1), true);
    row("question for the low half", face, QString(face.at(0)) + u"?"_qs, true);
    row("lone low half in text", u"x"_qs + face.at(1) + u"y"_qs, u"x?y"_qs, true);
    row("pair in a middle segment", u"ab"_qs + face + u"cd"_qs, u"*b"_qs + face + u"c*"_qs, true);
    // A segment may begin in the middle of a surrogate pair, because matching goes by code unit
    // and not by character.
    row("half of a pair as middle", u"ab"_qs + face + u"cd"_qs, u"*"_qs + face.at(1) + u"c*"_qs, true);

    // "*" and "?" in the text are plain units.
    row("literal star in text", u"a*b"_qs, u"a*b"_qs, true);
    row("literal star against question", u"a*b"_qs, u"a?b"_qs, true);
    row("star alone in text", u"*"_qs, u"?"_qs, true);
    row("literal question in text", u"a?"_qs, u"a?"_qs, true);
    // A star is a wildcard only in the pattern, so the two arguments cannot be swapped.
    row("star in text must still match", u"a*b"_qs, u"a*c"_qs, false);

    // Long texts and patterns, compared whole.
    const QString longText = QString(100000, u'a') + u"b"_qs;
    row("long, tail", longText, u"*b"_qs, true);
    row("long, missing tail", longText, u"*c"_qs, false);
    row("long, question tail", longText, u"*a?"_qs, true);
    row("long, pattern equals text", longText, longText, true);
    // Both strings have 100001 units, so the difference shows only at the last one.
    row("long, pattern differs at the end", longText, QString(100001, u'a'), false);
    row("long, pattern one unit short", longText, longText.chopped(1), false);
    row("long, many stars", longText, u"*a*a*a*a*a*b"_qs, true);
    // The five "a" segments fit in a great many places but "b" occurs nowhere. A matcher that
    // tried the placings one after another would hardly finish.
    row("long, many stars, no b", QString(100000, u'a'), u"*a*a*a*a*a*b*"_qs, false);
}

void tst_Matcher::table()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);

    QCOMPARE(MatchWildcard(text, pattern), expected);
    // Bounds the work given to the reference: "*b" on the long text makes 200002 and is checked,
    // while the long text against itself makes about ten thousand million and is left out.
    if (text.size() * pattern.size() <= 1'000'000)
        QCOMPARE(referenceMatch(text, pattern), expected); // keeps the reference honest
}

void tst_Matcher::agreesWithReference()
{
    // The fixed seed gives the same pairs on each run, so a failure can be repeated. Drawing the
    // pattern before the text would change the pairs.
    QRandomGenerator random(20141102);
    for (int round = 0; round < 200000; ++round) {
        const QString text = randomString(random, u"ab", 12);
        const QString pattern = randomString(random, u"ab*?", 8);
        const bool expected = referenceMatch(text, pattern);
        if (MatchWildcard(text, pattern) != expected) {
            // QFAIL leaves the function, so the first pair that disagrees is the one reported.
            QFAIL(qPrintable(u"text \"%1\", pattern \"%2\": expected %3"_qs.arg(
                text, pattern, expected ? u"match"_qs : u"no match"_qs)));
        }
    }
}

void tst_Matcher::tenMillionUnits()
{
    const QStringView filler = u"北京 PM2.5 今日 aqi <div>天气</div> ";
    QString text;
    text.reserve(10'000'000);
    // Leaves room for the six units of the phrase. The last piece of filler is cut to whatever is
    // still needed.
    while (text.size() < 10'000'000 - 6)
        text += filler.first(qMin(filler.size(), 10'000'000 - 6 - text.size()));
    text += u"空气质量指数"_qs;
    QCOMPARE(text.size(), qsizetype(10'000'000));

    // The filler does not contain the phrase, so the only hit is at the very end of the text.
    QVERIFY(MatchWildcard(text, u"*空气质量指数*"));
    // With no star at either end, the text must start with 北京 and end with the tail, where the
    // question mark stands for 质.
    QVERIFY(MatchWildcard(text, u"北京*空气?量指数"));
    QVERIFY(!MatchWildcard(text.chopped(1), u"*空气质量指数*"));

    // A pattern as long as the text is compared to its very last unit.
    QString pattern = text;
    QVERIFY(MatchWildcard(text, pattern));
    // Writing to the pattern detaches it from the shared string data, so text keeps its last unit.
    pattern[pattern.size() - 1] = u'?';
    QVERIFY(MatchWildcard(text, pattern));
    pattern[pattern.size() - 1] = u'x';
    QVERIFY(!MatchWildcard(text, pattern));
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_Matcher)
#include "tst_matcher.moc"
