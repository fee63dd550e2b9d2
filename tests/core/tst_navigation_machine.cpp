// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "MachineClock.h"
#include "NavigationMachine.h"

#include <QTest>

#include <variant>

using namespace Qt::StringLiterals;
using M = NavigationMachine;

// The hidden browser's decisions without an engine: a sequence of what the engine reports, with
// time passing in between, and what the browser does about it. Timers fire when their time has
// come, as the browser arms and cancels them; an answer goes to the last question put to the page.

namespace {

// Time passes; the engine is loading meanwhile, or not.
struct Wait
{
    // Zero is meaningful: time stands still, but timers that are due now get their turn.
    int ms = 0;
    // Handed to the machine with each timer that fires during this wait.
    bool pageLoading = true;
};
// The page answers the last read it was asked.
struct Answer
{
    M::DocumentAnswer::Kind kind = M::DocumentAnswer::Kind::Read;
    QString text;
    QUrl address;
    QString title;
    // -1 for a page without a refresh tag; otherwise the tag's delay, 2000 for one of 2 s.
    int refreshMs = -1;
};
// The page answers the mark it was asked.
struct Marked
{
};
using Step = std::variant<M::Event, Wait, Answer, Marked>;

const QUrl Search(u"http://www.baidu.com/s?wd=%E5%8C%97%E4%BA%AC"_s);
const QUrl Other(u"http://www.baidu.com/s?wd=%E4%B8%8A%E6%B5%B7"_s);
// The same search as Search with one more parameter, so it is another address on the same host.
const QUrl Next(u"http://www.baidu.com/s?wd=%E5%8C%97%E4%BA%AC&t=1"_s);
const QString Reading = u"北京空气质量指数： 85 良 数据来源：站"_s;
// A full reading in its own right, so that an answer taken from the wrong page would show in the
// log.
const QString Shanghai = u"上海空气质量指数： 40 优 数据来源：站"_s;
const QString Nothing = u"请稍候"_s;
// In milliseconds; set on the machine by Run and used in the rows to wait until just that moment.
constexpr int Limit = 4000;

// pageLoading says whether an earlier page is still loading when this navigation is asked for.
Step navigate(const QUrl &url, bool pageLoading = false)
{
    return M::Event(M::Navigate{url, pageLoading});
}
// A status of 0 gives an error of domain None, and the end is then logged without a number; 200
// gives HttpStatus and "document 200".
Step report(M::LoadReport::Status status, const QUrl &url, int httpStatus = 0)
{
    using D = NavigationEnd::Error::Domain;
    return M::Event(M::LoadReport{status, url, {httpStatus ? D::HttpStatus : D::None, httpStatus}});
}
Step started(const QUrl &url)
{
    return report(M::LoadReport::Status::Started, url);
}
Step succeeded(const QUrl &url, int httpStatus = 200)
{
    return report(M::LoadReport::Status::Succeeded, url, httpStatus);
}
// The error is put in the Connection domain, which the log shows as "error -102" rather than as a
// bare status.
Step failed(const QUrl &url, int error)
{
    return M::Event(
        M::LoadReport{M::LoadReport::Status::Failed, url, {NavigationEnd::Error::Domain::Connection, error}});
}
Step urlChanged(const QUrl &url)
{
    return M::Event(M::UrlChanged{url});
}
// The page (a redirect, a script, a refresh tag) sends the main frame to `url`.
Step request(const QUrl &url, bool refused = false)
{
    // With refused set, the navigation has already been turned down: the log then has no "refuse"
    // of the machine's own.
    return M::Event(M::NavigationRequest{url, false, refused});
}
Step read(const QString &text, const QUrl &address = Search)
{
    return Answer{M::DocumentAnswer::Kind::Read, text, address, {}, -1};
}
// For the answers that bring no text, such as Loading, Seen or Other.
Step answer(M::DocumentAnswer::Kind kind)
{
    return Answer{kind, {}, {}, {}, -1};
}
Step rendererGone()
{
    return M::Event(M::RendererGone{});
}
// A whole navigation that ends with a reading, leaving the page with a renderer.
QList<Step> earlierLookup()
{
    // Takes no time and adds two entries to the log, the load of Other and its end with the
    // Shanghai reading; rows that begin with it expect both first.
    return {navigate(Other), started(Other), urlChanged(Other), succeeded(Other), read(Shanghai, Other)};
}

// Drives a machine through steps, keeping its timers, and logs what it does to the page, each
// action with the time it was done (reads and timers are bookkeeping, left out).
class Run
{
public:
    // Host and time limit are set before the first step, since the steps are judged by them.
    explicit Run(const QString &searchHost)
    {
        machine.setSearchHost(searchHost);
        machine.setTimeLimit(std::chrono::milliseconds(Limit));
    }

    // Hands one step to the machine in the form it expects. An Answer takes its ticket and
    // asItStands from the latest Read and a Marked the latest mark's ticket, so a row can deliver
    // an answer to an old question by giving it after a new navigate.
    void step(const Step &step)
    {
        if (const auto *event = std::get_if<M::Event>(&step))
            send(*event);
        else if (const auto *wait = std::get_if<Wait>(&step))
            advance(*wait);
        else if (const auto *a = std::get_if<Answer>(&step))
            send(M::DocumentAnswer{
                lastRead.ticket, lastRead.asItStands, a->kind, a->text, a->title, a->address, a->refreshMs});
        else
            send(M::MarkAnswer{lastMark});
    }

    // One entry per action as time and description, such as "4000 stop".
    QStringList log;

private:
    void send(const M::Event &event)
    {
        // Actions are carried out in the order the machine returns them, and that order is what
        // the rows check.
        for (const M::Action &action : machine.handle(event)) {
            // The clock sees each action before the timer actions are skipped, because it keeps
            // the armed timers.
            clock.take(action);
            if (std::holds_alternative<M::Arm>(action) || std::holds_alternative<M::Cancel>(action))
                continue;
            // A read is remembered but not logged; a mark is both.
            if (const auto *r = std::get_if<M::Read>(&action))
                lastRead = *r;
            else if (const auto *mark = std::get_if<M::MarkSeen>(&action))
                lastMark = mark->ticket, log << u"%1 mark"_s.arg(clock.now);
            else
                log << u"%1 %2"_s.arg(clock.now).arg(M::describe(action));
        }
    }
    void advance(const Wait &wait)
    {
        // The callback comes back to the clock: send() gives it new timers and cancellations while
        // advance() is still running. An action is logged with the time its timer was due, as in
        // "300 end" during a wait of 2000.
        clock.advance(wait.ms, [&](M::Timer timer) { send(M::TimerFired{timer, wait.pageLoading}); });
    }

    M machine;
    MachineClock clock;
    M::Read lastRead;
    quint64 lastMark = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestNavigationMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisions_data();
    void decisions();
};

void TestNavigationMachine::decisions_data()
{
    // A row is its steps and the complete log they must produce.
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("log");

    const QString load = u"0 load "_s + Search.toString();
    // Has no time in front; rows add it, so u"120"_s + end is the same end at 120 ms.
    const QString end = u" end document 200 \""_s + Reading + u'"';
    using K = M::DocumentAnswer::Kind;

    QTest::newRow("reading, its report first") << QList<Step>{navigate(Search), started(Search),
                                                      urlChanged(Search), succeeded(Search), read(Reading)}
                                               << QStringList{load, u"0"_s + end};
    // The reading is known at 0, but the end waits for the load's report so that it can carry the
    // status 200.
    QTest::newRow("reading, its report a moment later")
        << QList<Step>{navigate(Search), urlChanged(Search), read(Reading), Wait{120}, succeeded(Search)}
        << QStringList{load, u"120"_s + end};
    // That wait is limited: 300 ms after the reading the navigation ends, without a status.
    QTest::newRow("a report that never comes")
        << QList<Step>{navigate(Search), urlChanged(Search), read(Reading), Wait{2000}}
        << QStringList{load, u"300 end document \""_s + Reading + u'"'};

    // The earlier page is still loading when the next lookup starts: it is stopped, its end is
    // awaited, and its late answer, with a reading of its own, is not this navigation's.
    QTest::newRow("two navigations overlapping")
        << QList<Step>{navigate(Other), started(Other), urlChanged(Other), navigate(Search, true),
               read(Shanghai, Other), failed(Other, -3), Wait{0}, started(Search), urlChanged(Search),
               succeeded(Search), read(Reading)}
        << QStringList{u"0 load "_s + Other.toString(), u"0 mark"_s, u"0 stop"_s, load, u"0"_s + end};
    // The stopped page's end is awaited for 300 ms, then Search is loaded anyway. Other was never
    // reported as started here, and no mark is expected.
    QTest::newRow("overlapping, the earlier end never reported")
        << QList<Step>{navigate(Other), urlChanged(Other), navigate(Search, true), Wait{400},
               urlChanged(Search), succeeded(Search), read(Reading)}
        << QStringList{u"0 load "_s + Other.toString(), u"0 stop"_s, u"300 load "_s + Search.toString(),
               u"400"_s + end};

    // At the limit the page is stopped and read once more as it stands; the end says timed-out and
    // still carries the text.
    QTest::newRow("time limit, the document there")
        << QList<Step>{navigate(Search), urlChanged(Search), answer(K::Loading), Wait{Limit}, read(Reading)}
        << QStringList{load, u"4000 stop"_s, u"4000 end timed-out \""_s + Reading + u'"'};
    QTest::newRow("time limit, no document") << QList<Step>{navigate(Search), Wait{Limit}, answer(K::Other)}
                                             << QStringList{load, u"4000 stop"_s, u"4000 end timed-out"_s};
    // After the stop at 4000 the machine gives the page another 1000 ms to answer, then ends
    // without text.
    QTest::newRow("time limit, the renderer silent")
        << QList<Step>{navigate(Search), Wait{Limit + 2000}}
        << QStringList{load, u"4000 stop"_s, u"5000 end timed-out"_s};

    QTest::newRow("load failed before a document")
        << QList<Step>{navigate(Search), started(Search), failed(Search, -102), answer(K::Other)}
        << QStringList{load, u"0 end failed error -102 at "_s + Search.toString()};
    // The address change means that a document had arrived, so the failure ends as a document with
    // its error and the half page, not as "failed".
    QTest::newRow("load failed after a commit, no reading")
        << QList<Step>{navigate(Search), started(Search), urlChanged(Search), answer(K::Loading),
               failed(Search, -101), read(u"半页"_s)}
        << QStringList{load, u"0 end document error -101 \"半页\""_s};
    QTest::newRow("load failed after a commit, reading on screen")
        << QList<Step>{navigate(Search), started(Search), urlChanged(Search), failed(Search, -101),
               read(Reading)}
        << QStringList{load, u"0 end document error -101 \""_s + Reading + u'"'};
    // The engine is not loading and nothing has arrived, so the navigation is given up at 1000 ms
    // instead of at the 4000 ms limit.
    QTest::newRow("engine quiet, no document")
        << QList<Step>{navigate(Search), Wait{1000, false}, answer(K::Seen)}
        << QStringList{load, u"1000 end failed at "_s + Search.toString()};

    // Pages that move on by themselves: each document is read, the one with the reading ends it.
    QTest::newRow("nothing scheduled: settles quickly")
        << QList<Step>{navigate(Search), urlChanged(Search), succeeded(Search), read(Nothing), Wait{2000}}
        << QStringList{load, u"500 end document 200 \"请稍候\""_s};
    // The reload at 30 ms falls within the 500 ms a page without a reading is given, so the second
    // document is read too.
    QTest::newRow("script reload") << QList<Step>{navigate(Search), succeeded(Search), read(Nothing),
                                          Wait{30}, request(Search), started(Search), urlChanged(Search),
                                          succeeded(Search), read(Reading)}
                                   << QStringList{load, u"30"_s + end};
    // The second page reports 203 instead of 200, which proves that the end carries the status of
    // the page that had the reading.
    QTest::newRow("location.replace")
        << QList<Step>{navigate(Search), succeeded(Search), read(Nothing), Wait{30}, request(Next),
               urlChanged(Next), succeeded(Next, 203), read(Reading, Next)}
        << QStringList{load, u"30 end document 203 \""_s + Reading + u'"'};
    // The announced refresh extends the wait: without it this page would have ended after 500 ms.
    QTest::newRow("refresh tag of 2 s")
        << QList<Step>{navigate(Search), succeeded(Search), Answer{K::Read, Nothing, Search, {}, 2000},
               Wait{2000}, request(Next), urlChanged(Next), succeeded(Next), read(Reading, Next)}
        << QStringList{load, u"2000"_s + end};
    // A refresh tag of 0 s asks to go on before its document has been read; the next page is
    // slow to come, and is waited for.
    QTest::newRow("asked to move on before it was read")
        << QList<Step>{navigate(Search), started(Search), urlChanged(Search), succeeded(Search),
               request(Next), read(Nothing), started(Next), Wait{900}, urlChanged(Next), succeeded(Next),
               read(Reading, Next)}
        << QStringList{load, u"900"_s + end};
    // No request comes first; the changed address alone is enough to have the new document read.
    // The 200 is from Search, the one load reported here.
    QTest::newRow("a document that comes while settling")
        << QList<Step>{navigate(Search), succeeded(Search), read(Nothing), Wait{100}, urlChanged(Next),
               read(Reading, Next)}
        << QStringList{load, u"100 end document 200 \""_s + Reading + u'"'};
    // An empty text would otherwise be waited on for 500 ms; about:blank ends at 0.
    QTest::newRow("the empty page does not settle")
        << QList<Step>{navigate(QUrl(u"about:blank"_s)), urlChanged(QUrl(u"about:blank"_s)),
               report(M::LoadReport::Status::Succeeded, QUrl(u"about:blank"_s)), read(QString())}
        << QStringList{u"0 load about:blank"_s, u"0 end document"_s};
    // The request comes before any document has arrived and is simply followed.
    QTest::newRow("server redirect") << QList<Step>{navigate(Search), request(Next), started(Next),
                                            urlChanged(Next), succeeded(Next), read(Reading, Next)}
                                     << QStringList{load, u"0"_s + end};
    // The next page never arrives, so the end falls back on the document already read, with its
    // own status and without the error -3.
    QTest::newRow("moves on, then its load fails")
        << QList<Step>{navigate(Search), succeeded(Search), read(Nothing), request(Next), failed(Next, -3),
               Wait{1000, false}, answer(K::Seen)}
        << QStringList{load, u"1000 end document 200 \"请稍候\""_s};
    QList<Step> endless{navigate(Search)};
    // Makes one request more than MaxHops. Each round takes 10 ms, and the log expects the refusal
    // at 60 with text 5, the sixth round, so this row holds for a MaxHops of 5 and must change
    // with it.
    for (int i = 0; i <= M::MaxHops; ++i)
        endless << succeeded(Search) << read(u"请稍候 %1"_s.arg(i)) << Wait{10} << request(Search);
    QTest::newRow("reloads itself for ever")
        << endless << QStringList{load, u"60 refuse"_s, u"60 end document 200 \"请稍候 5\""_s};

    QList<Step> redirects{navigate(Search)};
    for (int i = 0; i <= M::MaxHops; ++i)
        redirects << request(Next);
    // The same number of requests, but no document was ever read, so there is nothing to end with:
    // the load is stopped and fails at the address it was sent to.
    QTest::newRow("redirected in a loop")
        << redirects
        << QStringList{load, u"0 refuse"_s, u"0 stop"_s, u"0 end failed error -310 at "_s + Next.toString()};

    // The earlier page has a renderer, so it is marked before the load. When the renderer goes,
    // the page is renewed and the same address loaded again, within the same navigation.
    QTest::newRow("renderer gone mid-load")
        << (earlierLookup() << navigate(Search) << Marked{} << urlChanged(Search) << rendererGone()
                            << urlChanged(Search) << succeeded(Search) << read(Reading))
        << QStringList{u"0 load "_s + Other.toString(), u"0 end document 200 \""_s + Shanghai + u'"',
               u"0 mark"_s, load, u"0 renew"_s, load, u"0"_s + end};
    // One renewal per navigation; the second loss ends it as failed.
    QTest::newRow("renderer gone twice")
        << QList<Step>{navigate(Search), rendererGone(), rendererGone()}
        << QStringList{load, u"0 renew"_s, load, u"0 end failed at "_s + Search.toString()};
    // A renderer that went while idle left nothing to mark: the next navigation loads at once.
    QTest::newRow("renderer gone while idle")
        << (earlierLookup() << rendererGone() << navigate(Search) << succeeded(Search) << read(Reading))
        << QStringList{u"0 load "_s + Other.toString(), u"0 end document 200 \""_s + Shanghai + u'"', load,
               u"0"_s + end};
    // The mark stays unanswered for 1500 ms, which is treated like a lost renderer: renew, then
    // load again.
    QTest::newRow("page that never answers")
        << (earlierLookup() << navigate(Search) << Wait{1500} << succeeded(Search) << read(Reading))
        << QStringList{u"0 load "_s + Other.toString(), u"0 end document 200 \""_s + Shanghai + u'"',
               u"0 mark"_s, load, u"1500 renew"_s, u"1500 load "_s + Search.toString(), u"1500"_s + end};
    // A stop is final and reports no end. The late answer and the wait past the time limit check
    // that no timer was left armed to add one.
    QTest::newRow("stopped") << QList<Step>{navigate(Search), Wait{100}, M::Event(M::Stop{}), read(Reading),
                                    Wait{Limit}}
                             << QStringList{load, u"100 stop"_s};
    // Once a navigation has ended, the page's own wish to move on is refused, so the document
    // stays as it was reported.
    QTest::newRow("after its end, the page goes nowhere")
        << (earlierLookup() << request(Other))
        << QStringList{
               u"0 load "_s + Other.toString(), u"0 end document 200 \""_s + Shanghai + u'"', u"0 refuse"_s};

    const QUrl captcha(u"https://wappass.baidu.com/static/captcha/tuxing.html?backurl=x"_s);
    // The request was already refused, so the machine just stops and reports the address that gave
    // the check away.
    QTest::newRow("robot check: redirect to another host")
        << QList<Step>{navigate(Search), request(captcha, true)}
        << QStringList{load, u"0 stop"_s, u"0 end blocked at "_s + captcha.toString()};
    const QUrl verify(u"http://www.baidu.com/verify?from=s"_s);
    // This address is on the search host and not refused beforehand, so the machine has to
    // recognise it by itself and refuse it.
    QTest::newRow("robot check: a verification page on the search host")
        << QList<Step>{navigate(Search), succeeded(Search), read(Nothing), request(verify)}
        << QStringList{load, u"0 refuse"_s, u"0 stop"_s, u"0 end blocked at "_s + verify.toString()};
    // Nothing is requested here; the title of the document is enough, and the end names the page's
    // own address.
    QTest::newRow("robot check: its title")
        << QList<Step>{navigate(Search), succeeded(Search),
               Answer{K::Read, u"请完成下方验证后继续操作"_s, Search, u"百度安全验证"_s}}
        << QStringList{load, u"0 end blocked at "_s + Search.toString()};
    // Leaving the host is not in itself a robot check: the end is "failed", at the address that
    // was asked for, once the engine has been quiet for 1000 ms.
    QTest::newRow("another host, no robot check")
        << QList<Step>{navigate(Search), request(QUrl(u"http://elsewhere.test/page"_s), true),
               failed(Search, -3), Wait{1000, false}, answer(K::Other)}
        << QStringList{load, u"1000 end failed at "_s + Search.toString()};
}

void TestNavigationMachine::decisions()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, log);
    // Each row has its own machine and clock, starting at 0. The host is that of the search
    // addresses above.
    Run run(u"www.baidu.com"_s);
    for (const Step &step : steps)
        run.step(step);
    // The whole log is compared, so an action too many fails the row just as a missing one does.
    QCOMPARE(run.log, log);
}

// Time comes from MachineClock and not from real timers, so no event loop or application object is
// needed.
QTEST_APPLESS_MAIN(TestNavigationMachine)
#include "tst_navigation_machine.moc"
