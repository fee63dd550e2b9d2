// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LookupFixture.h"
#include "PageServer.h"
#include "ProcessTree.h"
#include "Unit1.h"

#include <QWebEnginePage>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>

#include <dlfcn.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

// The real window through a long run of lookups against a local server that mixes good search
// pages, each with its own reading, with hostile ones: 20 MB of text, a page that never
// finishes, a redirect loop, popups and dialogs, binary answers and a connection torn down in
// mid-page. Every page with a reading must give exactly its one line; the others give none,
// open nothing and kill nothing; memory stays flat. A page that ends is waited for; one that
// never does is replaced by the next lookup after a time-out, as a user would.
//
// 40 lookups by default; LUMORA_SOAK_LOOKUPS sets another count (scripts/soak runs hundreds).
class TestSoak : public QObject, private LookupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void lookups();
    void lookupWhileThePageKeepsTheEngineBusy();

private:
    enum Kind { Good, Dialogs, Huge, Endless, RedirectLoop, Download, Garbage, Reset };
    static constexpr int KindCount = Reset + 1;
    static QString kindName(Kind kind);
    // Every other lookup is a good page; the ones between go round the hostile kinds.
    static Kind kindOf(int lookup);
    static bool givesLine(Kind kind) { return kind == Good || kind == Dialogs || kind == Huge; }

    static QString city(int lookup);
    static int readingOf(int lookup) { return 1000 + lookup; }
    static QString expectedLine(int lookup);
    static QByteArray goodPage(int lookup, const QString &extraBody = {});
    void answer(const PageServer::Request &request, QTcpSocket *socket);
    void pollWindows();
    void watchRenderers();
    // The memory of the program and its engine processes. Their anonymous memory (heaps,
    // stacks) is their own; the rest of PSS is their share of library pages, which changes with
    // whatever else on the machine maps the same libraries.
    struct Footprint
    {
        ProcessTree::Sum all;
        qint64 programPssKiB = 0; // the program's own process, with the engine's browser side
        qint64 programAnonKiB = 0;
    };
    static Footprint memoryNow();

    QTimer windowPoll;
    int extraWindowsSeen = 0;
    int modalSeen = 0;
    int rendererEnds = 0;
    QHash<QString, int> lookupOfTerm; // search term -> lookup number
    QByteArray hugeFiller;
};

TestSoak::Footprint TestSoak::memoryNow()
{
    const qint64 program = QCoreApplication::applicationPid();
    const QList<ProcessTree::Process> processes = ProcessTree::of(program);
    Footprint f;
    f.all = ProcessTree::sum(processes);
    for (const ProcessTree::Process &p : processes) {
        if (p.pid == program) {
            f.programPssKiB = p.pssKiB;
            f.programAnonKiB = p.anonKiB;
        }
    }
    return f;
}

// Whether malloc is a sanitizer's: AddressSanitizer and its kin bring their own allocator, which
// glibc's settings (the mmap threshold the engine set-up pins) do not reach.
static bool sanitizerAllocator()
{
    return dlsym(RTLD_DEFAULT, "__sanitizer_get_allocated_size") != nullptr;
}

// 64 KiB of random bytes, the same for the same seed.
static QByteArray randomBytes(int seed)
{
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

QString TestSoak::kindName(Kind kind)
{
    static const char *const names[] = {
        "good", "dialogs", "huge", "endless", "redirect loop", "download", "garbage", "reset"};
    return QString::fromLatin1(names[kind]);
}

TestSoak::Kind TestSoak::kindOf(int lookup)
{
    // The huge page costs the engine some 15 s; it comes once in 40 lookups.
    static constexpr Kind Hostile[] = {Dialogs, Huge, Endless, Garbage, RedirectLoop, Download, Reset,
        Dialogs, Endless, Reset, Garbage, Dialogs, RedirectLoop, Endless, Download, Reset, Garbage, Dialogs,
        Endless, RedirectLoop};
    return lookup % 2 == 0 ? Good : Hostile[(lookup / 2) % std::size(Hostile)];
}

QString TestSoak::city(int lookup)
{
    static const QStringList names = {u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s, u"成都"_s, u"杭州"_s,
        u"武汉"_s, u"西安"_s, u"南京"_s, u"天津"_s};
    return names.at(lookup % names.size()) + QString::number(lookup);
}

QString TestSoak::expectedLine(int lookup)
{
    return u"%1空气质量指数： %2 良"_s.arg(city(lookup)).arg(readingOf(lookup));
}

QByteArray TestSoak::goodPage(int lookup, const QString &extraBody)
{
    QString filler;
    for (int k = 0; k < 20; ++k)
        filler += u"<div class=result><h3><a href=\"/link?%1\">%2空气质量指数_PM2.5监测网</a></h3>"
                  u"<p>实时空气质量指数查询，PM2.5、PM10、臭氧浓度与健康建议。</p></div>"_s.arg(k)
                      .arg(city(lookup));
    return PageServer::html(u"<div id=content>%1<div class=op>空气质量指数： %2 良<br>"
                            u"<span>数据来源：中国环境监测总站</span></div>%3</div>"_s.arg(extraBody)
                                .arg(readingOf(lookup))
                                .arg(filler));
}

void TestSoak::answer(const PageServer::Request &request, QTcpSocket *socket)
{
    const int lookup = lookupOfTerm.value(request.value(u"wd"_s), -1);
    if (lookup < 0) {
        PageServer::reply(socket, 404, "text/html", "<html><body>unknown</body></html>");
        return;
    }
    switch (kindOf(lookup)) {
    case Good:
        PageServer::reply(socket, 200, "text/html; charset=utf-8", goodPage(lookup));
        return;
    case Dialogs:
        PageServer::reply(socket, 200, "text/html; charset=utf-8",
            goodPage(lookup,
                u"<script>window.open('/popup'); window.open('about:blank', '_blank');"
                u"alert('alert'); confirm('confirm'); prompt('prompt', 'x');"
                u"onbeforeunload = function (e) { e.preventDefault(); return e.returnValue = 'stay'; };"
                u"setTimeout(function () { window.open('/later'); alert('later'); }, 10);</script>"_s));
        return;
    case Huge: {
        // 20 MB of text with the reading at its very end.
        const QByteArray head = "<!DOCTYPE html><html><head><meta charset=utf-8></head><body>";
        const QByteArray tail = QString(u"<p>空气质量指数： %1 良</p><p>数据来源：站</p></body></html>"_s)
                                    .arg(readingOf(lookup))
                                    .toUtf8();
        PageServer::reply(socket, 200, "text/html; charset=utf-8", head + hugeFiller + tail);
        return;
    }
    case Endless:
        // Headers and part of the page, then silence: the load never ends.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 10000000\r\n\r\n" +
            goodPage(lookup).left(3000));
        held.append(socket);
        return;
    case RedirectLoop:
        PageServer::reply(socket, 302, "text/html", "", {{"Location", "/loop/a"}});
        return;
    case Download:
        PageServer::reply(socket, 200, "application/octet-stream", randomBytes(lookup));
        return;
    case Garbage: // random bytes that claim to be a page
        PageServer::reply(socket, 200, "text/html; charset=utf-8", randomBytes(lookup));
        return;
    case Reset: {
        // Half a page, then the connection is torn down (RST, not an orderly close). The
        // reading would have been in the half that never comes.
        QByteArray page = PageServer::html(QString(u"<p>搜索结果</p>"_s).repeated(4000));
        page.insert(page.size() - 20, goodPage(lookup));
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
            QByteArray::number(page.size()) + "\r\n\r\n" + page.left(page.size() / 2));
        socket->flush();
        const struct linger hard = {1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket->abort();
        return;
    }
    }
}

void TestSoak::pollWindows()
{
    if (visibleTopLevelWindows() > 1)
        ++extraWindowsSeen;
    if (QApplication::activeModalWidget())
        ++modalSeen;
    watchRenderers();
}

void TestSoak::watchRenderers()
{
    // The engine's pages are children of the hidden browser. It starts over in a new page (and
    // renderer) after a very large page or a hung one, so new pages are looked for all along.
    const QList<QWebEnginePage *> enginePages = form->WebBrowser1->findChildren<QWebEnginePage *>();
    for (QWebEnginePage *page : enginePages) {
        if (page->property("soakWatched").toBool())
            continue;
        page->setProperty("soakWatched", true);
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                qWarning() << "renderer ended:" << status << code;
                ++rendererEnds;
            });
    }
}

void TestSoak::initTestCase()
{
    const QByteArray line =
        "<p>Air quality today is good, fine for outdoor activities; PM2.5 at 35 micrograms.</p>\n";
    hugeFiller = line.repeated(20 * 1024 * 1024 / line.size());

    setUp();
    server->handle(
        u"/s"_s, [this](const PageServer::Request &request, QTcpSocket *socket) { answer(request, socket); });
    server->handle(u"/loop/a"_s, [](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 302, "text/html", "", {{"Location", "/loop/b"}});
    });
    server->handle(u"/loop/b"_s, [](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 302, "text/html", "", {{"Location", "/loop/a"}});
    });
    // The 20 MB page takes the engine some 15 s, more on a busy machine: past the lookup's time
    // limit, which other tests check. Here every page with a reading must give it.
    form->WebBrowser1->setTimeLimit(std::chrono::seconds(90));
    connect(&windowPoll, &QTimer::timeout, this, &TestSoak::pollWindows);
    windowPoll.start(20);
    QVERIFY(form->WebBrowser1->warmUp());
    QVERIFY(form->WebBrowser1->findChild<QWebEnginePage *>());
    watchRenderers();
}

void TestSoak::cleanupTestCase()
{
    tearDown();
}

void TestSoak::lookups()
{
    const int count = qEnvironmentVariableIsSet("LUMORA_SOAK_LOOKUPS")
        ? qEnvironmentVariableIntValue("LUMORA_SOAK_LOOKUPS")
        : 40;
    QVERIFY(count >= 40);
    // A page that never finishes is replaced by the next lookup after this long.
    constexpr int NeverEnds = 1500;
    // Longer than any page that does end takes (the huge one takes the engine some 15 s).
    constexpr int Ends = 90000;

    const auto parked = [&] {
        return form->WebBrowser1->LocationURL() == QUrl(u"about:blank"_s) && !form->WebBrowser1->isBusy();
    };
    QStringList faults;
    int linesSeen = 0;
    int expectedLines = 0;
    Footprint first, warm, afterHuge, nextAfterHuge;
    // Memory is taken with the browser parked after a page with a reading: after the first;
    // after the first huge page and at the good lookup that follows it, by when the engine must
    // have given the huge page's memory back; after the first round of every kind; and at the
    // end, after some more good lookups.
    constexpr int WarmAfter = 16;
    int firstHuge = -1;
    QElapsedTimer clock;
    clock.start();
    QHash<int, qint64> slowest, total, lookupsOf; // by kind: longest and all lookups' time (ms), lookups

    for (int i = 0; i < count; ++i) {
        const Kind kind = kindOf(i);
        const QString term = city(i) + u"空气质量指数"_s;
        lookupOfTerm.insert(term, i);
        // Sockets of pages that never finished are let go two lookups later.
        if (held.size() > 2)
            if (QTcpSocket *old = held.takeFirst())
                old->abort();

        QElapsedTimer took;
        took.start();
        const qsizetype endsBefore = completed->count();
        form->ComboBox_Url->setEditText(city(i));
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        bool ended = false;
        if (givesLine(kind)) {
            ended = waitUntil([&] { return !form->Memo1->toPlainText().isEmpty() && parked(); }, Ends);
        } else {
            ended = waitUntil(
                [&] { return completed->count() > endsBefore; }, kind == Endless ? NeverEnds : Ends);
            waitUntil([] { return false; }, 50); // room for a line that must not come
        }
        slowest[kind] = qMax(slowest.value(kind), took.elapsed());
        total[kind] += took.elapsed();
        ++lookupsOf[kind];

        const QString memo = form->Memo1->toPlainText();
        const QString expected = givesLine(kind) ? expectedLine(i) : QString();
        expectedLines += givesLine(kind);
        if (!memo.isEmpty())
            linesSeen += int(memo.count(u'\n')) + 1;
        if (memo != expected || ended == (kind == Endless)) {
            const QList<PageServer::Request> searches = server->requestsFor(u"/s"_s);
            const auto asked = std::count_if(searches.cbegin(), searches.cend(),
                [&](const PageServer::Request &r) { return r.value(u"wd"_s) == term; });
            faults << u"lookup %1 (%2 page, asked for %3 times; %4 after %5 ms; browser at %6%7): expected "
                      u"\"%8\", "
                      u"the results area holds \"%9\""_s.arg(i)
                          .arg(kindName(kind))
                          .arg(asked)
                          .arg(ended ? u"ended"_s : u"did not end"_s)
                          .arg(took.elapsed())
                          .arg(form->WebBrowser1->LocationURL().toDisplayString(),
                              form->WebBrowser1->isBusy() ? u", busy"_s : QString(), expected, memo);
        }
        if (i == 0)
            first = memoryNow();
        if (i == WarmAfter)
            warm = memoryNow();
        if (kind == Huge && firstHuge < 0) {
            firstHuge = i;
            afterHuge = memoryNow();
        } else if (kind == Good && firstHuge >= 0 && nextAfterHuge.all.processes == 0) {
            nextAfterHuge = memoryNow();
        }
    }
    for (const auto &socket : std::as_const(held))
        if (socket)
            socket->abort();
    held.clear();
    for (int i = count; i < count + 20; i += 2) {
        form->ComboBox_Url->setEditText(city(i));
        lookupOfTerm.insert(city(i) + u"空气质量指数"_s, i);
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->Memo1->toPlainText() == expectedLine(i) && parked(); }, Ends));
    }
    const Footprint end = memoryNow();

    qInfo("%d lookups in %.1f s: %d pages with a reading, %d without", count, clock.elapsed() / 1000.0,
        expectedLines, count - expectedLines);
    qInfo(
        "lines: %d seen, %d expected; lookups gone wrong: %d", linesSeen, expectedLines, int(faults.size()));
    qInfo("message boxes: %d; moments with a modal window: %d, with a second window: %d; renderer ends: %d",
        int(boxes->boxes.size()), modalSeen, extraWindowsSeen, rendererEnds);
    for (int k = 0; k < KindCount; ++k)
        qInfo("%-13s pages: %4lld lookups, %6.0f ms on average, %6lld ms at most",
            qPrintable(kindName(Kind(k))), lookupsOf.value(k),
            double(total.value(k)) / qMax(1LL, lookupsOf.value(k)), slowest.value(k));
    const auto show = [](const char *when, const Footprint &m) {
        qInfo("memory %-27s RSS %6.1f MiB, PSS %6.1f MiB (anonymous %6.1f) in %d processes; the program "
              "itself PSS %6.1f MiB (anonymous %6.1f)",
            when, m.all.rssKiB / 1024.0, m.all.pssKiB / 1024.0, m.all.anonKiB / 1024.0, m.all.processes,
            m.programPssKiB / 1024.0, m.programAnonKiB / 1024.0);
    };
    const auto change = [](qint64 to, qint64 from) { return 100.0 * (to - from) / from; };
    show("after the first lookup:", first);
    show("after the first huge page:", afterHuge);
    show("at the next lookup after it:", nextAfterHuge);
    qInfo("the next lookup after a huge page beside the first lookup: %+.1f %% PSS, %+.1f %% anonymous "
          "(at most +15 %%)",
        change(nextAfterHuge.all.pssKiB, first.all.pssKiB),
        change(nextAfterHuge.all.anonKiB, first.all.anonKiB));
    show(qPrintable(u"after %1 lookups:"_s.arg(WarmAfter + 1)), warm);
    show("at the end:", end);
    qInfo("growth from lookup %d to the end: %+.1f %% RSS, %+.1f %% PSS, %+.1f %% anonymous", WarmAfter + 1,
        change(end.all.rssKiB, warm.all.rssKiB), change(end.all.pssKiB, warm.all.pssKiB),
        change(end.all.anonKiB, warm.all.anonKiB));

    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.value(0)));
    QCOMPARE(linesSeen, expectedLines);
    QCOMPARE(boxes->boxes.size(), 0);
    QCOMPARE(modalSeen, 0);
    QCOMPARE(extraWindowsSeen, 0);
    QCOMPARE(rendererEnds, 0);
    QCOMPARE(visibleTopLevelWindows(), 1);
    // Memory is judged by what the processes hold of their own, which other programs that run
    // meanwhile do not change. A very large page's memory is given back by the next lookup.
    QVERIFY(firstHuge >= 0 && nextAfterHuge.all.processes > 0);
    // The renderer goes with the huge page, and the program's own process gives back the heap
    // the page's text took there (the engine's set-up pins glibc's mmap threshold for that). That
    // measures glibc's allocator, so it is not checked when malloc is not glibc's.
    if (sanitizerAllocator())
        qInfo("not checked: a huge page's memory given back by the next lookup; malloc here is a "
              "sanitizer's, which glibc's mmap threshold does not reach");
    else
        QVERIFY2(nextAfterHuge.all.anonKiB <= first.all.anonKiB * 115 / 100,
            "a huge page's memory is kept after it");
    // Flat: what the first round of pages left behind may stay, but it must not keep growing.
    QVERIFY2(end.all.anonKiB < warm.all.anonKiB * 11 / 10 + 32 * 1024, "memory grows from lookup to lookup");
}

void TestSoak::lookupWhileThePageKeepsTheEngineBusy()
{
    // A page whose script holds the engine for three seconds; the user asks again meanwhile.
    const int busy = 1000000, next = busy + 2; // both even: good pages by number
    const auto lastAsked = [this] {
        const QList<PageServer::Request> searches = server->requestsFor(u"/s"_s);
        return searches.isEmpty() ? -1 : lookupOfTerm.value(searches.last().value(u"wd"_s), -1);
    };
    lookupOfTerm.insert(city(busy) + u"空气质量指数"_s, busy);
    lookupOfTerm.insert(city(next) + u"空气质量指数"_s, next);
    // The page tells the server (synchronously) when its script starts holding the engine.
    server->serve(u"/busy"_s, "ok", "text/plain");
    server->handle(u"/s"_s, [this, busy](const PageServer::Request &request, QTcpSocket *socket) {
        if (lookupOfTerm.value(request.value(u"wd"_s)) == busy)
            PageServer::reply(socket, 200, "text/html; charset=utf-8",
                PageServer::html(
                    u"<p>加载中</p><script>var x = new XMLHttpRequest(); x.open('GET', '/busy', false);"
                    u"x.send(); var t = Date.now(); while (Date.now() - t < 3000) {}</script>"_s));
        else
            answer(request, socket);
    });
    form->ComboBox_Url->setEditText(city(busy));
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !server->requestsFor(u"/busy"_s).isEmpty(); }, 20000));
    form->ComboBox_Url->setEditText(city(next));
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QVERIFY(waitUntil([&] { return lastAsked() == next; }, 20000));
    // The engine fetches the new page, but reports the end of the load under the old page's
    // address, which the browser takes for a stale end: the lookup never completes.
    QVERIFY(waitUntil([&] { return form->Memo1->toPlainText() == expectedLine(next); }, 10000));
}

LUMORA_GUI_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
