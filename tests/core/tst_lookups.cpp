// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The lookups' decisions, on scripted engines and second sources: the order of the results,
// how many pages load at once, when the second source is asked, what the status bar then says,
// and that an abandoned run says nothing more.

#include "CityLookups.h"
#include "FakeEngine.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// How one city's sources answer: after how long, and whether with a reading.
struct CityScript
{
    // Rows fill these fields by position, as in {甲, 0, false, 300}, so their order here is part of
    // every table below.
    QString city;
    int pageMs = 0;
    // Decides between two stock page texts; it has no effect for a city that has its own entry in
    // m_pageTexts.
    bool pageReads = true;
    int secondMs = 0;
    bool secondReads = true;
};

// Finds whose script a search address belongs to: the decoded "wd" value without its last six code
// units. The query must be the city followed by exactly six units, or the lookup in m_scripts
// misses; a value shorter than six breaks the precondition of chopped().
QString cityOf(const QUrl &address)
{
    return QUrlQuery(address).queryItemValue(u"wd"_s, QUrl::FullyDecoded).chopped(6);
}

} // namespace

// Lets these types be columns of the test tables, set by addColumn and read back by QFETCH.
Q_DECLARE_METATYPE(CityScript)
Q_DECLARE_METATYPE(LookupSettings::Sources)
Q_DECLARE_METATYPE(LookupResult::Outcome)

class TestLookups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row, so no counter or
    // script carries over from one row to the next.
    void init();
    void results_data();
    void results();
    void passageWithoutFigure_data();
    void passageWithoutFigure();
    void abandonedFromItsOwnHandler();
    void newRunReplacesTheOld();

private:
    // The makers inside the returned object capture this test object and update its counters, so
    // it must not outlive the test that asked for it.
    std::unique_ptr<CityLookups> lookups(LookupSettings::Sources sources, int pages);
    QList<LookupResult> runToEnd(CityLookups &lookups, const QStringList &cities);

    // A city without an entry gets a default CityScript: page and second source both answer at
    // once with a reading.
    QHash<QString, CityScript> m_scripts;
    QHash<QString, QString> m_pageTexts; // a city's page, when neither a reading nor none
    int m_enginesMade = 0;
    // Goes up when a fake engine asks for its script and down in the wrapped ended handler;
    // m_mostNavigating keeps the highest value reached.
    int m_navigating = 0;
    int m_mostNavigating = 0;
    // Cities in the order the second source was asked, repeats included.
    QStringList m_fetched;
};

void TestLookups::init()
{
    m_scripts.clear();
    m_pageTexts.clear();
    m_enginesMade = m_navigating = m_mostNavigating = 0;
    m_fetched.clear();
}

std::unique_ptr<CityLookups> TestLookups::lookups(LookupSettings::Sources sources, int pages)
{
    LookupSettings settings;
    // The tests that build their CityLookup by hand name this same host. The top-level domain
    // "invalid" is reserved, so the name cannot resolve to a real server.
    settings.searchHost = u"search.invalid"_s;
    settings.sources = sources;
    auto engineMaker = [this](BrowserEngine::Events events) -> std::unique_ptr<BrowserEngine> {
        ++m_enginesMade;
        // Counts the navigations under way: each ends through this handler.
        auto ended = events.ended;
        // The real handler was copied out first because this assignment replaces it; calling
        // events.ended from inside would call the wrapper itself.
        events.ended = [this, ended](const NavigationEnd &end) {
            // Counted down before the handler is passed the end, so that a navigation begun from
            // within ended() is not added to the one that has just finished.
            --m_navigating;
            ended(end);
        };
        return std::make_unique<FakeEngine>(std::move(events), [this](const QUrl &address) {
            // The count is raised before it is compared: with one page under way, a second makes
            // it 2 and the maximum becomes 2.
            m_mostNavigating = qMax(m_mostNavigating, ++m_navigating);
            const CityScript script = m_scripts.value(cityOf(address));
            FakeEngine::End end;
            end.delayMs = script.pageMs;
            end.end.address = address;
            // A text set for the city wins; otherwise pageReads picks a page with the figure 85 or
            // one with no index at all. The 85 differs from the second source's 80, so a result
            // shows which source it came from.
            end.end.bodyText = m_pageTexts.contains(script.city) ? m_pageTexts.value(script.city)
                : script.pageReads ? u"空气质量指数：85 良 数据来源：站"_s
                                   : u"无结果"_s;
            return end;
        });
    };
    auto secondSourceMaker = [this](const LookupSettings &) -> std::unique_ptr<SecondSource> {
        return std::make_unique<FakeSecondSource>([this](const QString &city) {
            // Noted when asked, not when answered, so secondMs has no influence on the order in
            // m_fetched.
            m_fetched.append(city);
            const CityScript script = m_scripts.value(city);
            FakeSecondSource::Answer answer;
            answer.delayMs = script.secondMs;
            answer.result.city = city;
            if (script.secondReads) {
                answer.result.outcome = LookupResult::Outcome::Reading;
                answer.result.source = LookupResult::Source::OpenMeteo;
                answer.result.line = city + u"空气质量指数：80 良（Open-Meteo 模型估算，12:00）"_s;
                // The tables expect a remark in brackets after the level, such as （Open-Meteo
                // 模型估算）, which is absent here: CityLookups has to word the message itself and
                // cannot just pass this one on.
                answer.result.message = city + u"：80，2级 良。可以正常进行室外活动。"_s;
                answer.result.index = 80;
                answer.result.level = &AirQualityLevel::forIndex(80);
            } else {
                answer.result.outcome = LookupResult::Outcome::NoReading;
                // Expected word for word, both as the message when Open-Meteo is the sole source
                // and as secondSourceMessage when the page was asked too.
                answer.result.message = u"Open-Meteo 没有找到“%1”。"_s.arg(city);
            }
            return answer;
        });
    };
    return std::make_unique<CityLookups>(engineMaker, secondSourceMaker, settings, pages);
}

// Starts a run and spins the event loop until its done handler has been called, collecting results
// in the order they are reported. The result of CityLookup::of is dereferenced unchecked, so pass
// city names it accepts.
QList<LookupResult> TestLookups::runToEnd(CityLookups &pages, const QStringList &cities)
{
    QList<CityLookup> list;
    for (const QString &city : cities)
        list.append(*CityLookup::of(pages.settings().searchHost, city));
    QList<LookupResult> results;
    bool done = false;
    // Both handlers write to locals of this function, so they are valid only until it returns.
    pages.start(
        list, [&](const LookupResult &result) { results.append(result); }, [&] { done = true; });
    // On failure the QTRY macro executes a plain return, which a function returning a list does
    // not allow; the lambda gives it a void function to leave. After a timeout the failure is
    // recorded and the results so far are returned.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 5000); }();
    return results;
}

void TestLookups::results_data()
{
    QTest::addColumn<LookupSettings::Sources>("sources");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<CityScript>>("scripts");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("fetched"); // the cities the second source was asked for
    QTest::addColumn<int>("engines");

    using S = LookupSettings::Sources;
    const QString reads = u"：85，2级 良。可以正常进行室外活动。"_s;
    // 甲 takes 300 ms while the other engine can get through 乙, 丙 and 丁, yet 甲 is still reported
    // first. Four cities share two engines.
    QTest::newRow("in order, whichever ends first")
        << S::Auto << 2 << QList<CityScript>{{u"甲"_s, 300}, {u"乙"_s, 0}, {u"丙"_s, 100}, {u"丁"_s, 0}}
        << QStringList{u"甲"_s + reads, u"乙"_s + reads, u"丙"_s + reads, u"丁"_s + reads} << QStringList()
        << 2;
    // 乙 has a reading on its page, so 甲 is the one city the second source is asked for.
    QTest::newRow("second source when the page has no reading")
        << S::Auto << 2 << QList<CityScript>{{u"甲"_s, 0, false}, {u"乙"_s, 0}}
        << QStringList{u"甲：80，2级 良（模型估算；搜索结果中没有读数）。可以正常进行室外活动。"_s,
               u"乙"_s + reads}
        << QStringList{u"甲"_s} << 2;
    // The second source is asked and finds nothing, but the message is about the search results,
    // not the one from Open-Meteo.
    QTest::newRow("neither has a reading: the page's outcome")
        << S::Auto << 1 << QList<CityScript>{{u"甲"_s, 0, false, 0, false}}
        << QStringList{u"没有在搜索结果中找到甲的空气质量指数。"_s} << QStringList{u"甲"_s} << 1;
    // Here the pages end at once and the 300 ms are spent in the second source; 乙 and 丙 still have
    // to wait behind 甲.
    QTest::newRow("a slow second source keeps the order")
        << S::Auto << 2 << QList<CityScript>{{u"甲"_s, 0, false, 300}, {u"乙"_s, 0}, {u"丙"_s, 0}}
        << QStringList{u"甲：80，2级 良（模型估算；搜索结果中没有读数）。可以正常进行室外活动。"_s,
               u"乙"_s + reads, u"丙"_s + reads}
        << QStringList{u"甲"_s} << 2;
    // Two pages are allowed but there is one city, so one engine is expected: engines are made as
    // needed, not up to the limit.
    QTest::newRow("the search page alone")
        << S::SearchPage << 2 << QList<CityScript>{{u"甲"_s, 0, false}}
        << QStringList{u"没有在搜索结果中找到甲的空气质量指数。"_s} << QStringList() << 1;
    // 乙 gets no reading and is still reported, with the second source's own message, as there is
    // no page outcome to prefer.
    QTest::newRow("Open-Meteo alone: no engine")
        << S::OpenMeteo << 2 << QList<CityScript>{{u"甲"_s}, {u"乙"_s, 0, true, 0, false}}
        << QStringList{u"甲：80，2级 良（Open-Meteo 模型估算）。可以正常进行室外活动。"_s,
               u"Open-Meteo 没有找到“乙”。"_s}
        << QStringList{u"甲"_s, u"乙"_s} << 0;
}

void TestLookups::results()
{
    QFETCH(LookupSettings::Sources, sources);
    QFETCH(int, pages);
    QFETCH(QList<CityScript>, scripts);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, fetched);
    QFETCH(int, engines);

    QStringList cities;
    for (const CityScript &script : scripts) {
        m_scripts.insert(script.city, script);
        cities.append(script.city);
    }
    const auto run = lookups(sources, pages);
    const QList<LookupResult> results = runToEnd(*run, cities);
    QStringList said, named;
    for (const LookupResult &result : results) {
        said.append(result.message);
        named.append(result.city);
    }
    QCOMPARE(said, messages);
    QCOMPARE(named, cities);
    QCOMPARE(m_fetched, fetched);
    QCOMPARE(m_enginesMade, engines);
    // An upper bound, not an equality: a row with one city never has two pages under way, and the
    // row without engines has none.
    QVERIFY(m_mostNavigating <= pages);
    QVERIFY(!run->isRunning());

    // A second run reuses the engines it has.
    runToEnd(*run, cities);
    // m_enginesMade is not reset between the runs, so an equal count means that the second run
    // made none.
    QCOMPARE(m_enginesMade, engines);
}

void TestLookups::passageWithoutFigure_data()
{
    QTest::addColumn<LookupSettings::Sources>("sources");
    QTest::addColumn<bool>("secondReads");
    QTest::addColumn<LookupResult::Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("searchLine");

    using S = LookupSettings::Sources;
    using O = LookupResult::Outcome;
    // The page text is 空气质量指数：暂无 数据来源：站; the expected passage has the city put before it and the
    // data source cut off.
    const QString page = u"甲空气质量指数：暂无"_s;
    const QString model = u"甲空气质量指数：80 良（Open-Meteo 模型估算，12:00）"_s;
    // The model's line takes the main place and the page's passage moves to searchLine, so neither
    // is lost.
    QTest::newRow("the second source reads")
        << S::Auto << true << O::Reading
        << u"甲：80，2级 良（模型估算；搜索结果中的指数没有数值）。可以正常进行室外活动。"_s << model << page;
    // With nothing from the second source the page's passage stays in line, and searchLine is
    // empty because nothing displaced it.
    QTest::newRow("the second source has none")
        << S::Auto << false << O::NoFigure << u"搜索结果中甲的空气质量指数没有数值。"_s << page << QString();
    // secondReads is true here so that asking the second source by mistake would produce a reading
    // and fail the row.
    QTest::newRow("the search page alone") << S::SearchPage << true << O::NoFigure
                                           << u"搜索结果中甲的空气质量指数没有数值。"_s << page << QString();
}

void TestLookups::passageWithoutFigure()
{
    QFETCH(LookupSettings::Sources, sources);
    QFETCH(bool, secondReads);
    QFETCH(LookupResult::Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(QString, line);
    QFETCH(QString, searchLine);
    // "暂无" where the figure would be: the page's passage, but no reading to stop at.
    m_scripts.insert(u"甲"_s, {u"甲"_s, 0, false, 0, secondReads});
    m_pageTexts.insert(u"甲"_s, u"空气质量指数：暂无 数据来源：站"_s);
    const auto run = lookups(sources, 1);
    const QList<LookupResult> results = runToEnd(*run, {u"甲"_s});
    QCOMPARE(results.size(), 1);
    const LookupResult &result = results.constFirst();
    QCOMPARE(m_fetched, sources == LookupSettings::Sources::Auto ? QStringList{u"甲"_s} : QStringList());
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.message, message);
    QCOMPARE(result.line, line);
    QCOMPARE(result.searchLine, searchLine);
    // searchOutcome is expected exactly when the second source's reading has taken the place of
    // the page's outcome.
    if (sources == LookupSettings::Sources::Auto)
        QCOMPARE(result.searchOutcome.has_value(), secondReads);
    // False in one row, where the second source was asked, so its message must have been kept
    // beside the page's outcome.
    if (!secondReads)
        QCOMPARE(result.secondSourceMessage, u"Open-Meteo 没有找到“甲”。"_s);
}

void TestLookups::abandonedFromItsOwnHandler()
{
    for (const QString &city : {u"甲"_s, u"乙"_s, u"丙"_s})
        m_scripts.insert(city, {city, 0});
    const auto run = lookups(LookupSettings::Sources::Auto, 2);
    QList<CityLookup> list;
    for (const QString &city : {u"甲"_s, u"乙"_s, u"丙"_s})
        list.append(*CityLookup::of(u"search.invalid"_s, city));
    QStringList heard;
    bool done = false;
    // The handler abandons the run while CityLookups is still inside the call that reports 甲, with
    // two more cities to come.
    run->start(
        list,
        [&](const LookupResult &result) {
            heard.append(result.city);
            run->abandon();
        },
        [&] { done = true; });
    QTRY_COMPARE(heard, QStringList{u"甲"_s});
    // The other pages have no delay, so a result or a done call that slipped through would arrive
    // within this time.
    QTest::qWait(100);
    QCOMPARE(heard, QStringList{u"甲"_s});
    QVERIFY(!done);
    QVERIFY(!run->isRunning());
}

void TestLookups::newRunReplacesTheOld()
{
    // Without a reading, 甲 would go on to the second source if its page were still followed, which
    // the check of m_fetched would show.
    m_scripts.insert(u"甲"_s, {u"甲"_s, 200, false, 0});
    m_scripts.insert(u"乙"_s, {u"乙"_s, 0});
    // With a single page, the new run comes while the old one still has its navigation under way.
    const auto run = lookups(LookupSettings::Sources::Auto, 1);
    QStringList heard;
    run->start({*CityLookup::of(u"search.invalid"_s, u"甲"_s)},
        [&](const LookupResult &result) { heard.append(result.city); });
    // 50 ms is well short of the 200 ms that 甲's page takes, so the first run is replaced in
    // mid-load.
    QTest::qWait(50);
    const QList<LookupResult> results = runToEnd(*run, {u"乙"_s});
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.constFirst().city, u"乙"_s);
    QTest::qWait(300); // 甲's page would have ended by now
    QVERIFY(heard.isEmpty());
    QVERIFY(m_fetched.isEmpty());
}

// The delays and waits need an event loop, so this main creates a core application, though no GUI.
QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
