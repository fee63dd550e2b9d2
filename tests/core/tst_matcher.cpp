// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Unit_Ostrel_StringSearch.h"
#include "WildcardReference.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Draws from the given generator, so a seed fixes the whole series of strings. The alphabet must
// not be empty.
QString randomString(QRandomGenerator &random, QStringView alphabet, int maxLength)
{
    QString s;
    // bounded() excludes its upper limit; the + 1 makes maxLength itself possible. For 12 the
    // length is 0 to 12, and empty strings do occur.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i)
        s += alphabet[random.bounded(int(alphabet.size()))];
    return s;
}

} // namespace

class tst_Matcher : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with table() by name and runs that function once for each row.
    void table_data();
    void table();
    void agreesWithReference();
    void tenMillionUnits();
};

void tst_Matcher::table_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char *name, const QString &text, const QString &pattern, bool expected) {
        QTest::newRow(name) << text << pattern << expected;
    };

    row("empty both", u""_s, u""_s, true);
    row("empty text, star", u""_s, u"*"_s, true);
    row("empty text, two stars", u""_s, u"**"_s, true);
    row("one unit, two stars", u"a"_s, u"**"_s, true);
    // A star also stands for no units at all, so it may follow a text that is already used up.
    row("trailing star", u"ab"_s, u"ab*"_s, true);
    row("trailing stars", u"ab"_s, u"ab**"_s, true);
    row("text, empty pattern", u"abc"_s, u""_s, false);
    row("question inside", u"abc"_s, u"a?c"_s, true);
    row("question needs a unit", u"ac"_s, u"a?c"_s, false);
    // The star could be empty, but the question mark still has to take one unit.
    row("empty text, question star", u""_s, u"?*"_s, false);
    row("no case folding", u"ABC"_s, u"abc"_s, false);
    row("phrase inside", u"x空气质量指数y"_s, u"*空气质量指数*"_s, true);
    row("phrase alone", u"空气质量指数"_s, u"*空气质量指数*"_s, true);
    // The text has the first four of the phrase's six units; running out of text in mid-segment is
    // no match.
    row("phrase cut short", u"空气质量"_s, u"*空气质量指数*"_s, false);

    // Whole-text comparison without stars.
    row("pattern is a prefix", u"abc"_s, u"ab"_s, false);
    row("text is a prefix", u"ab"_s, u"abc"_s, false);
    row("equal", u"abc"_s, u"abc"_s, true);
    // Head and tail must not share text.
    row("head and tail overlap", u"aba"_s, u"ab*ba"_s, false);
    // "ab" and "ba" need four units between them. "abba" has just that, with the star empty; in
    // "aba" both would claim the middle b.
    row("head and tail touch", u"abba"_s, u"ab*ba"_s, true);
    // A later occurrence of a middle segment is needed for the tail to fit.
    row("middle then tail", u"abXcdXef"_s, u"*X*Xef"_s, true);
    // The first a, at 0, gives "azb" and fails on b; the search must go on to the a at 4, where
    // "aqc" fits.
    row("middle with question, first candidate fails", u"azbxaqcz"_s, u"*a?c*"_s, true);
    row("middle with question, no candidate fits", u"azbxaqz"_s, u"*a?c*"_s, false);
    // "abc" is found at 3 to 5, and nothing is left after it for "xyz"; segments are matched from
    // left to right.
    row("middles in wrong order", u"xyzabc"_s, u"*abc*xyz*"_s, false);
    // A segment of question marks has no letter to search for but still uses up its length: b and
    // c here. In "abd" just one unit is left between head and tail.
    row("only questions in a middle", u"abcd"_s, u"a*??*d"_s, true);
    row("only questions, no room", u"abd"_s, u"a*??*d"_s, false);

    // U+0000 is an ordinary unit: nothing is cut there.
    const QString nul(QChar(0));
    row("NUL equal", u"a"_s + nul + u"b"_s, u"a"_s + nul + u"b"_s, true);
    row("NUL, differs after it", u"a"_s + nul + u"b"_s, u"a"_s + nul + u"c"_s, false);
    row("NUL, pattern stops at it", u"a"_s + nul + u"b"_s, u"a"_s + nul, false);
    row("NUL against question", u"a"_s + nul + u"b"_s, u"a?b"_s, true);
    // The segment is x, NUL, y and is found at index 1, across the NUL.
    row("NUL in a middle segment", u"xx"_s + nul + u"yy"_s, u"*x"_s + nul + u"y*"_s, true);
    row("NUL in pattern, not in text", u"axb"_s, u"a"_s + nul + u"b"_s, false);

    // Characters outside the BMP are two code units each.
    const QString face = u"\U0001F600"_s; // U+1F600, a surrogate pair
    row("pair against one question", face, u"?"_s, false);
    row("pair against two questions", face, u"??"_s, true);
    // A question mark takes one code unit, so it can stand for half of a pair while the pattern
    // spells out the other half.
    row("question for the high half", face, u"?"_s + face.at(1), true);
    row("question for the low half", face, QString(face.at(0)) + u"?"_s, true);
    row("lone low half in text", u"x"_s + face.at(1) + u"y"_s, u"x?y"_s, true);
    row("pair in a middle segment", u"ab"_s + face + u"cd"_s, u"*b"_s + face + u"c*"_s, true);
    // The first star takes "ab" and the high half: a match may begin inside a pair.
    row("half of a pair as middle", u"ab"_s + face + u"cd"_s, u"*"_s + face.at(1) + u"c*"_s, true);

    // "*" and "?" in the text are plain units.
    row("literal star in text", u"a*b"_s, u"a*b"_s, true);
    row("literal star against question", u"a*b"_s, u"a?b"_s, true);
    row("star alone in text", u"*"_s, u"?"_s, true);
    row("literal question in text", u"a?"_s, u"a?"_s, true);
    // Wildcards count in the pattern alone; a star in the text does not stand for the c.
    row("star in text must still match", u"a*b"_s, u"a*c"_s, false);

    // Long texts and patterns, compared whole.
    const QString longText = QString(100000, u'a') + u"b"_s;
    row("long, tail", longText, u"*b"_s, true);
    row("long, missing tail", longText, u"*c"_s, false);
    row("long, question tail", longText, u"*a?"_s, true);
    row("long, pattern equals text", longText, longText, true);
    // Both are 100001 units long and differ in the last one, so neither the length nor a long
    // common start can decide.
    row("long, pattern differs at the end", longText, QString(100001, u'a'), false);
    row("long, pattern one unit short", longText, longText.chopped(1), false);
    row("long, many stars", longText, u"*a*a*a*a*a*b"_s, true);
    // With no b to find, a matcher that went back to try other places for each star would repeat
    // its work over the whole text for every combination.
    row("long, many stars, no b", QString(100000, u'a'), u"*a*a*a*a*a*b*"_s, false);
}

void tst_Matcher::table()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);

    QCOMPARE(MatchWildcard(text, pattern), expected);
    // Limits the work of the reference. "*b" against the long text is 2 × 100001 and is checked;
    // the long text against itself is about 10^10 and is not.
    if (text.size() * pattern.size() <= 1'000'000)
        QCOMPARE(referenceMatch(text, pattern), expected); // keeps the reference honest
}

void tst_Matcher::agreesWithReference()
{
    // The fixed seed gives the same 200000 pairs on each run, so a reported mismatch can be
    // reproduced.
    QRandomGenerator random(20141102);
    for (int round = 0; round < 200000; ++round) {
        const QString text = randomString(random, u"ab", 12);
        // Two letters and short lengths make matches, near misses, neighbouring stars and empty
        // patterns all frequent.
        const QString pattern = randomString(random, u"ab*?", 8);
        const bool expected = referenceMatch(text, pattern);
        if (MatchWildcard(text, pattern) != expected) {
            // Fails with both strings in the message and leaves at the first mismatch.
            QFAIL(qPrintable(u"text \"%1\", pattern \"%2\": expected %3"_s.arg(
                text, pattern, expected ? u"match"_s : u"no match"_s)));
        }
    }
}

void tst_Matcher::tenMillionUnits()
{
    const QStringView filler = u"北京 PM2.5 今日 aqi <div>天气</div> ";
    QString text;
    text.reserve(10'000'000);
    // Keeps six units free for the phrase. The last piece of filler is cut to fit, so the total is
    // exactly ten million.
    while (text.size() < 10'000'000 - 6)
        text += filler.first(qMin(filler.size(), 10'000'000 - 6 - text.size()));
    text += u"空气质量指数"_s;
    QCOMPARE(text.size(), qsizetype(10'000'000));

    QVERIFY(MatchWildcard(text, u"*空气质量指数*"));
    // Head and tail are fixed to the two ends: the filler begins with 北京, and the question mark
    // stands for 质.
    QVERIFY(MatchWildcard(text, u"北京*空气?量指数"));
    // The filler never contains the phrase, so without its last unit the whole text is searched in
    // vain.
    QVERIFY(!MatchWildcard(text.chopped(1), u"*空气质量指数*"));

    // A pattern as long as the text is compared to its very last unit.
    QString pattern = text;
    // The text contains neither wildcard, so as a pattern it is compared literally.
    QVERIFY(MatchWildcard(text, pattern));
    // Writing detaches the pattern from the data it shared with text; text itself stays unchanged.
    pattern[pattern.size() - 1] = u'?';
    QVERIFY(MatchWildcard(text, pattern));
    pattern[pattern.size() - 1] = u'x';
    QVERIFY(!MatchWildcard(text, pattern));
}

// No application object is created: nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_Matcher)
#include "tst_matcher.moc"
