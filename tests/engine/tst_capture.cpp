// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LookupFixture.h"
#include "PageServer.h"
#include "Unit1.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// A lookup from end to end: the real engine loads pages from a local server, and the reading
// is cut out of what the engine rendered.
class TestCapture : public QObject, private LookupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsRenderedText_data();
    void readsRenderedText();
    void gbkPage();
    void redirectBeforeThePage();
    void hostilePageStaysSilent();
    void pagesWithoutReading_data();
    void pagesWithoutReading();
    void refusedConnection();
    void neverFinishingPage();
    void newQueryReplacesSlowPage();
    void newQueryAfterPageThatNeverYields();
    void lateEndOfAnAbandonedLoad();
    void lookupsInQuickSuccession_data();
    void lookupsInQuickSuccession();
    void cityBoxChangedWhileLoading_data();
    void cityBoxChangedWhileLoading();
    void clearWhileLoading();
    void newWindowFlagDecides();
    void lookupBeforeTheEngineHasLoaded();
    void duplicateInOtherCaseIsNotAdded();

private:
    // Serves the city's page with its reading but never ends it: the document is there, with
    // the reading on screen, and still loading. Returns once the browser shows it.
    bool showStillLoadingReading(const QString &city, int index);
    // Waits until the browser has reported `count` completed loads in all.
    bool waitCompleted(int count, int timeout = 20000);
    bool parked() const { return form->WebBrowser1->LocationURL() == QUrl(u"about:blank"_s); }
    // A search page that answers after `delay` milliseconds.
    void serveSlowly(const QString &wd, int delay, const QByteArray &page);
};

static QByteArray readingPage(const QString &city, int index)
{
    return LookupFixture::reading(city, u" %1 良"_s.arg(index));
}

void TestCapture::init()
{
    setUp();
}

void TestCapture::cleanup()
{
    // Whatever a page did: no dialog, no extra window, and the window still answers.
    QCOMPARE(boxes->boxes.size(), 0);
    QCOMPARE(visibleTopLevelWindows(), 1);
    tearDown();
}

bool TestCapture::showStillLoadingReading(const QString &city, int index)
{
    const QString wd = city + u"空气质量指数"_s;
    // The page itself is all there; a frame in it never finishes, so the page keeps loading
    // until it is stopped, and is complete from then on.
    answers.insert(wd, [this, city, index](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/html; charset=utf-8", stillLoading(readingPage(city, index)));
    });
    lookup(city);
    // The frame is asked for once the page has been read up to its end, reading and all.
    return waitUntil([&] { return !held.isEmpty(); }, 20000) &&
        QUrlQuery(form->WebBrowser1->LocationURL()).queryItemValue(u"wd"_s, QUrl::FullyDecoded) == wd;
}

bool TestCapture::waitCompleted(int count, int timeout)
{
    return waitUntil([&] { return completed->count() >= count; }, timeout);
}

void TestCapture::serveSlowly(const QString &wd, int delay, const QByteArray &page)
{
    server->handle(u"/s"_s, [this, wd, delay, page](const PageServer::Request &request, QTcpSocket *socket) {
        const QByteArray body = request.value(u"wd"_s) == wd ? page : pages.value(request.value(u"wd"_s));
        QTimer::singleShot(request.value(u"wd"_s) == wd ? delay : 0, socket,
            [socket, body] { PageServer::reply(socket, 200, "text/html; charset=utf-8", body); });
    });
}

void TestCapture::readsRenderedText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("line"); // empty: nothing is added

    QTest::newRow("reading") << u"甲空气质量指数： 85 良<br>数据来源：乙"_s << u"北京空气质量指数： 85 良"_s;
    QTest::newRow("no end label") << u"空气质量指数： 85 良"_s << QString();
    QTest::newRow("no start label") << u"本市空气质量指数较好 数据来源：乙"_s << QString();
    QTest::newRow("noise") << u"空气质量指数：_PM2.5监测网 70 数据来源：乙"_s << u"北京空气质量指数： 70"_s;
    QTest::newRow("blank") << u"  <br> &nbsp; <p>\n</p>"_s << QString();
    QTest::newRow("hidden text is not page text")
        << u"<div style=\"display:none\">空气质量指数： 99 数据来源：乙</div>"_s << QString();
    QTest::newRow("markup between the labels")
        << u"<table><tr><td>空气质量指数：</td><td><b>120</b> 轻度</td></tr></table><span>数据来源：</span>"_s
        << u"北京空气质量指数：\t120 轻度"_s;
    QTest::newRow("written by script while loading")
        << u"<div id=r></div><script>document.getElementById('r').textContent = "
           u"'空气质量指数： ' + (40 + 2) + ' 优 数据来源：站';</script>"_s
        << u"北京空气质量指数： 42 优"_s;
    QTest::newRow("written on the load event")
        << u"<div id=r>加载中</div><script>addEventListener('load', function () { "
           u"document.getElementById('r').innerText = '空气质量指数： 77 良 数据来源：站'; });</script>"_s
        << u"北京空气质量指数： 77 良"_s;
    QTest::newRow("page redefines innerText")
        << u"<script>Object.defineProperty(HTMLElement.prototype, 'innerText', {get: function () "
           u"{ return '空气质量指数： 1 数据来源：假'; }});</script><p>空气质量指数： 64 良 数据来源：站</p>"_s
        << u"北京空气质量指数： 64 良"_s;
    // The mark that tells a read document from a new one is out of the page's reach.
    QTest::newRow("page marks itself read")
        << u"<script>document.lumoraSeen = true;</script><p>空气质量指数： 66 良 数据来源：站</p>"_s
        << u"北京空气质量指数： 66 良"_s;
    QTest::newRow("page redefines what a reader uses")
        << u"<script>(function () {"
           u"var fake = document.createElement('p'); fake.textContent = '空气质量指数： 2 数据来源：假';"
           u"function redefine(o, n, get) { Object.defineProperty(o, n, {get: get, configurable: true}); }"
           u"redefine(Document.prototype, 'body', function () { return fake; });"
           u"redefine(document, 'body', function () { return fake; });"
           u"redefine(Document.prototype, 'readyState', function () { return 'loading'; });"
           u"redefine(Node.prototype, 'innerText', function () { return '空气质量指数： 3 数据来源：假'; });"
           u"WeakSet.prototype.has = function () { return true; }; WeakSet.prototype.add = function () {};"
           u"Reflect.apply = function () { return '空气质量指数： 4 数据来源：假'; };"
           u"Function.prototype.call = Function.prototype.apply = Reflect.apply;"
           u"Document.prototype.querySelector = function () { return null; }; Math.round = parseFloat;"
           u"})();</script><p>空气质量指数： 67 良 数据来源：站</p>"_s
        << u"北京空气质量指数： 67 良"_s;
    // A page that finds what was added to its window, and calls it as a reader would be called,
    // with all it can learn of it.
    QTest::newRow("page calls what was added to its window")
        << u"<script>(function () {"
           u"var frame = document.createElement('iframe'); document.documentElement.appendChild(frame);"
           u"var own = Object.getOwnPropertyNames(frame.contentWindow);"
           u"Object.getOwnPropertyNames(window).forEach(function (name) {"
           u"  var f = window[name]; if (own.indexOf(name) >= 0 || typeof f !== 'function') return;"
           u"  var keys = (String(f).match(/[0-9a-f]{16,}/g) || []).concat([undefined, null, '', name]);"
           u"  keys.forEach(function (key) {"
           u"    try { f(key, true); f(key, false, true, true); } catch (e) {} });"
           u"});"
           u"})();</script><p>空气质量指数： 68 良 数据来源：站</p>"_s
        << u"北京空气质量指数： 68 良"_s;
}

void TestCapture::readsRenderedText()
{
    QFETCH(QString, body);
    QFETCH(QString, line);
    pages.insert(u"北京空气质量指数"_s, PageServer::html(body));
    lookup(u"北京"_s);
    QVERIFY(waitCompleted(1));
    if (line.isEmpty()) {
        QVERIFY(form->Memo1->toPlainText().isEmpty());
        QCOMPARE(form->WebBrowser1->LocationURL().path(), u"/s"_s); // stays on the page
    } else {
        QCOMPARE(form->Memo1->toPlainText(), line);
        LUMORA_TRY_VERIFY(parked(), 20000);
        QVERIFY(waitCompleted(2)); // the empty page completes too, and adds nothing
        QCOMPARE(form->Memo1->toPlainText(), line);
    }
}

void TestCapture::gbkPage()
{
    server->handle(u"/s"_s, [](const PageServer::Request &, QTcpSocket *socket) {
        // "本市空气质量指数： 58 良 数据来源：中国环境监测总站" in GBK.
        const QByteArray gbk =
            "<html><body>\xb1\xbe\xca\xd0\xbf\xd5\xc6\xf8\xd6\xca\xc1\xbf\xd6\xb8\xca\xfd\xa3\xba"
            "\x20\x35\x38\x20\xc1\xbc\x20\xca\xfd\xbe\xdd\xc0\xb4\xd4\xb4\xa3\xba\xd6\xd0\xb9\xfa"
            "\xbb\xb7\xbe\xb3\xbc\xe0\xb2\xe2\xd7\xdc\xd5\xbe</body></html>";
        PageServer::reply(socket, 200, "text/html; charset=gbk", gbk);
    });
    lookup(u"南京"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"南京空气质量指数： 58 良"_s, 20000);
}

void TestCapture::redirectBeforeThePage()
{
    server->handle(u"/s"_s, [](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 302, "text/html", "", {{"Location", "/result"}});
    });
    server->serve(u"/result"_s, readingPage(u"天津"_s, 91));
    lookup(u"天津"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"天津空气质量指数： 91 良"_s, 20000);
    LUMORA_TRY_VERIFY(parked(), 20000);
}

void TestCapture::hostilePageStaysSilent()
{
    QSignalSpy newWindows(form->WebBrowser1, &WebBrowser::NewWindow2);
    pages.insert(u"杭州空气质量指数"_s,
        PageServer::html(
            u"<script>"
            u"window.open('/popup'); window.open('about:blank', '_blank');"
            u"alert('alert'); confirm('confirm'); prompt('prompt', 'x');"
            u"onbeforeunload = function (e) { e.preventDefault(); return e.returnValue = 'stay'; };"

            u"</script><p>空气质量指数： 33 优 数据来源：站</p>"
            u"<input type=file id=f><script>document.getElementById('f').click();"
            u"location.href = 'mailto:someone@example.com';</script>"_s));
    lookup(u"杭州"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"杭州空气质量指数： 33 优"_s, 20000);
    // The leave-page question does not hold the browser on the page.
    LUMORA_TRY_VERIFY(parked(), 20000);
    QCOMPARE(newWindows.count(), 2);
    QVERIFY(server->requestsFor(u"/popup"_s).isEmpty());
}

void TestCapture::pagesWithoutReading_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    const QByteArray labels = QString(u"空气质量指数： 10 数据来源：站"_s).toUtf8();
    QTest::newRow("svg document, no body")
        << QByteArray("image/svg+xml")
        << "<svg xmlns='http://www.w3.org/2000/svg'><text y='20'>" + labels + "</text></svg>" << 200;
    QTest::newRow("picture") << QByteArray("image/png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                             << 200;
    QTest::newRow("json") << QByteArray("application/json") << QByteArray("{\"aqi\": 10}") << 200;
    QTest::newRow("server error") << QByteArray("text/html") << QByteArray() << 500;
    QTest::newRow("binary download") << QByteArray("application/octet-stream") << QByteArray(4096, '\1')
                                     << 200;
}

void TestCapture::pagesWithoutReading()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    server->handle(u"/s"_s, [=](const PageServer::Request &request, QTcpSocket *socket) {
        if (request.value(u"wd"_s) == u"成都空气质量指数"_s)
            PageServer::reply(socket, 200, "text/html; charset=utf-8", readingPage(u"成都"_s, 50));
        else
            PageServer::reply(socket, status, contentType, body);
    });
    lookup(u"西安"_s);
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_s).size(), 1, 20000);
    QVERIFY(waitCompleted(1)); // a download ends without a page, and is reported all the same
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // The browser is still good for the next lookup.
    lookup(u"成都"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"成都空气质量指数： 50 良"_s, 20000);
}

void TestCapture::refusedConnection()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    form->setSearchHost(u"127.0.0.1:%1"_s.arg(closedPort));
    lookup(u"武汉"_s);
    QVERIFY(waitCompleted(1));
    QVERIFY(form->Memo1->toPlainText().isEmpty());

    form->setSearchHost(server->host());
    pages.insert(u"武汉空气质量指数"_s, readingPage(u"武汉"_s, 66));
    lookup(u"武汉"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"武汉空气质量指数： 66 良"_s, 20000);
}

void TestCapture::neverFinishingPage()
{
    pages.insert(u"深圳空气质量指数"_s, readingPage(u"深圳"_s, 12));
    QVERIFY(showStillLoadingReading(u"广州"_s, 80));
    // A page that is still loading has not finished: no completion while it loads.
    QVERIFY(!waitCompleted(1, 1500));
    QVERIFY(form->Memo1->toPlainText().isEmpty());

    lookup(u"深圳"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"深圳空气质量指数： 12 良"_s, 20000);
}

void TestCapture::newQueryReplacesSlowPage()
{
    serveSlowly(u"上海空气质量指数"_s, 1500, readingPage(u"上海"_s, 150));
    pages.insert(u"北京空气质量指数"_s, readingPage(u"北京"_s, 20));
    lookup(u"上海"_s);
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_s).size(), 1, 20000);
    lookup(u"北京"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 20 良"_s, 20000);
    // The slow page's answer, when it comes, changes nothing.
    QVERIFY(!waitUntil([&] { return form->Memo1->toPlainText() != u"北京空气质量指数： 20 良"_s; }, 2500));
}

void TestCapture::newQueryAfterPageThatNeverYields()
{
    // A script that never gives the page back: the next lookup must not wait for it.
    pages.insert(u"上海空气质量指数"_s, PageServer::html(u"<p>忙</p><script>while (true) {}</script>"_s));
    pages.insert(u"北京空气质量指数"_s, readingPage(u"北京"_s, 20));
    lookup(u"上海"_s);
    LUMORA_TRY_VERIFY(form->WebBrowser1->LocationURL().query().contains(u"上海"_s), 20000);
    lookup(u"北京"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 20 良"_s, 30000);
}

void TestCapture::lateEndOfAnAbandonedLoad()
{
    // 上海's page is on screen with its reading and still loading when 广州 is asked for; its
    // load ends, and the page is complete, while 广州's page, which has no reading, is on its way.
    answers.insert(u"广州空气质量指数"_s, [](const PageServer::Request &, QTcpSocket *socket) {
        QTimer::singleShot(1200, socket, [socket] {
            PageServer::reply(
                socket, 200, "text/html; charset=utf-8", PageServer::html(u"<p>暂无数据</p>"_s));
        });
    });
    QVERIFY(showStillLoadingReading(u"上海"_s, 150));
    lookup(u"广州"_s);
    QVERIFY(waitCompleted(1));
    QCOMPARE(form->Memo1->toPlainText(), QString());
    LUMORA_TRY_VERIFY(form->WebBrowser1->LocationURL().query().contains(u"广州"_s), 20000);
    QVERIFY(!waitUntil([&] { return !form->Memo1->toPlainText().isEmpty(); }, 1000));
}

void TestCapture::lookupsInQuickSuccession_data()
{
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<int>("gap"); // milliseconds between presses; -1: in the same event-loop turn
    QTest::newRow("two in one turn") << QStringList{u"北京"_s, u"上海"_s} << -1;
    QTest::newRow("three in one turn") << QStringList{u"北京"_s, u"上海"_s, u"广州"_s} << -1;
    QTest::newRow("two 12 ms apart") << QStringList{u"北京"_s, u"上海"_s} << 12;
    QTest::newRow("three 5 ms apart") << QStringList{u"北京"_s, u"上海"_s, u"广州"_s} << 5;
    QTest::newRow("same city 12 ms apart") << QStringList{u"北京"_s, u"北京"_s} << 12;
    QTest::newRow("two 25 ms apart") << QStringList{u"北京"_s, u"上海"_s} << 25;
}

void TestCapture::lookupsInQuickSuccession()
{
    QFETCH(QStringList, cities);
    QFETCH(int, gap);
    const QHash<QString, int> index{{u"北京"_s, 21}, {u"上海"_s, 37}, {u"广州"_s, 58}};
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        pages.insert(it.key() + u"空气质量指数"_s, readingPage(it.key(), it.value()));
    // Start from a page that has been read and parked, as after an earlier lookup.
    lookup(u"广州"_s);
    LUMORA_TRY_VERIFY(parked() && !form->WebBrowser1->isBusy(), 20000);

    form->ComboBox_Url->setFocus();
    for (int i = 0; i < cities.size(); ++i) {
        if (i > 0 && gap >= 0) {
            QElapsedTimer since;
            since.start();
            waitUntil([&] { return since.elapsed() >= gap; }, gap + 1000);
        }
        form->ComboBox_Url->setEditText(cities[i]);
        if (i % 2 == 0)
            QTest::mouseClick(form->Button3, Qt::LeftButton);
        else
            form->Button3->click();
    }
    // The last lookup ends with its line, and only with its line.
    const QString expected = cities.last() + u"空气质量指数： %1 良"_s.arg(index.value(cities.last()));
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), expected, 20000);
    LUMORA_TRY_VERIFY(parked(), 20000);
    QCOMPARE(form->Memo1->toPlainText(), expected);
}

void TestCapture::cityBoxChangedWhileLoading_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("another name typed") << false;
    QTest::newRow("box emptied by a double click") << true;
}

void TestCapture::cityBoxChangedWhileLoading()
{
    QFETCH(bool, doubleClick);
    serveSlowly(u"成都空气质量指数"_s, 800, readingPage(u"成都"_s, 35));
    lookup(u"成都"_s);
    if (doubleClick) {
        QLineEdit *edit = form->ComboBox_Url->lineEdit();
        QTest::mouseDClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QCOMPARE(form->ComboBox_Url->currentText(), QString());
    } else {
        form->ComboBox_Url->setEditText(u"别处"_s);
    }
    // The line names the city that was searched for, not what the box shows now.
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"成都空气质量指数： 35 良"_s, 20000);
}

void TestCapture::clearWhileLoading()
{
    serveSlowly(u"成都空气质量指数"_s, 800, readingPage(u"成都"_s, 35));
    lookup(u"成都"_s);
    form->Memo1->setPlainText(u"typed meanwhile"_s);
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // 清空 leaves the browser alone: the reading still arrives.
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"成都空气质量指数： 35 良"_s, 20000);
}

void TestCapture::newWindowFlagDecides()
{
    // The window always refuses; a handler connected after it has the last word here.
    connect(
        form->WebBrowser1, &WebBrowser::NewWindow2, this, [](QObject *, bool *Cancel) { *Cancel = false; });
    server->serve(u"/popup"_s, PageServer::html(u"弹出"_s));
    pages.insert(u"杭州空气质量指数"_s,
        PageServer::html(
            u"<script>window.open('/popup');</script><p>空气质量指数： 33 优 数据来源：站</p>"_s));
    lookup(u"杭州"_s);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"杭州空气质量指数： 33 优"_s, 20000);
    // Not cancelled: the page got its window, hidden like the page itself, and it loaded.
    LUMORA_TRY_COMPARE(server->requestsFor(u"/popup"_s).size(), 1, 20000);
}

void TestCapture::lookupBeforeTheEngineHasLoaded()
{
    // A window that has never painted has not loaded its engine yet: the lookup loads it.
    TForm1 unpainted(testEngine());
    unpainted.setSearchHost(server->host());
    pages.insert(u"西安空气质量指数"_s, readingPage(u"西安"_s, 73));
    unpainted.ComboBox_Url->setEditText(u"西安"_s);
    unpainted.Button3->click();
    LUMORA_TRY_COMPARE(unpainted.Memo1->toPlainText(), u"西安空气质量指数： 73 良"_s, 20000);
}

void TestCapture::duplicateInOtherCaseIsNotAdded()
{
    serveSlowly(u"北京空气质量指数"_s, 800,
        PageServer::html(u"<p>空气质量指数：AQI 85 Good</p><p>数据来源：站</p>"_s));
    lookup(u"北京"_s);
    form->Memo1->setPlainText(u"北京空气质量指数：aqi 85 good"_s);
    QVERIFY(waitCompleted(1));
    QCOMPARE(form->Memo1->toPlainText(), u"北京空气质量指数：aqi 85 good"_s);
    QCOMPARE(form->WebBrowser1->LocationURL().path(), u"/s"_s); // not parked

    // Only the exact completion text counts.
    form->Memo1->clear();
    for (const QString &status : {QString(), u"完成 "_s, u"正在打开网页"_s, u" 完成"_s})
        form->WebBrowser1StatusTextChange(form->WebBrowser1, status);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    form->WebBrowser1StatusTextChange(form->WebBrowser1, u"完成"_s);
    QCOMPARE(form->Memo1->toPlainText(), u"北京空气质量指数：AQI 85 Good"_s);
    LUMORA_TRY_VERIFY(parked(), 20000);
}

LUMORA_GUI_TEST_MAIN(TestCapture)
#include "tst_capture.moc"
