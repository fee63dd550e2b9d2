/*
 * Drives the main window through whole lookups and checks what lands in Memo1. A lookup types a
 * city and clicks Button3; the browser then asks the local server for /s, which is answered from
 * `pages` or by a handler the test has put in its place. The tests follow the result through the
 * count of completed loads, the memo's text and the browser's move to about:blank. Pages and
 * handlers have to be in place before the lookup that needs them. Window, server and counters are
 * new for each test, and the checks in cleanup() apply to each one.
 */
#include "GuiTestHelpers.h"
#include "PageServer.h"
#include "Unit1.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

// A lookup from end to end: the real engine loads pages from a local server, and the reading
// is cut out of what the engine rendered.
class TestCapture : public QObject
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
    void clearWhileLoadingAndCityAtCaptureTime();
    void duplicateInOtherCaseIsNotAdded();

private:
    // Returns as soon as the button is clicked, so callers wait for the result themselves.
    void lookup(const QString &city);
    // Waits until the browser has reported `count` completed loads in all.
    bool waitCompleted(int count, int timeout = 20000);
    // The window sends the browser to the empty page once it has added a line. A page that gave no
    // line stays where it is, so this also tells the two outcomes apart.
    bool parked() const { return form->WebBrowser1->LocationURL() == QUrl(u"about:blank"_qs); }
    // A search page that answers after `delay` milliseconds.
    void serveSlowly(const QString &wd, int delay, const QByteArray &page);

    // These four are made in init() and deleted in cleanup(); the form does not own the spy or the
    // watcher.
    PageServer *server = nullptr;
    TForm1 *form = nullptr;
    QSignalSpy *completed = nullptr;
    ModalBoxWatcher *boxes = nullptr;
    // The key is the whole search term, the city followed by 空气质量指数, not the city alone.
    QHash<QString, QByteArray> pages; // search term -> page
};

// The heading has the words 空气质量指数 too, but without the colon, so the cut must begin at the
// paragraph. For 天津 and 91 the memo line is "天津空气质量指数： 91 良". The level is 良 whatever the index.
static QByteArray reading(const QString &city, int index)
{
    return PageServer::html(
        u"<h3>%1空气质量指数_PM2.5监测网</h3><p>空气质量指数： %2 良</p><p>数据来源：监测站</p>"_qs.arg(city)
            .arg(index));
}

void TestCapture::init()
{
    server = new PageServer;
    pages.clear();
    // Looks in `pages` at each request, so a test can add pages after init() and between lookups.
    // An unknown term gets a page with no reading in it.
    server->serveSearch(
        [this](const QString &wd) { return pages.value(wd, PageServer::html(u"无结果"_qs)); });
    form = new TForm1;
    form->setSearchHost(server->host());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Connected before any lookup, so the counts the tests wait for are totals since the start of
    // the test.
    completed = new QSignalSpy(form->WebBrowser1, &WebBrowser::StatusTextChange);
    boxes = new ModalBoxWatcher;
}

void TestCapture::cleanup()
{
    // Whatever a page did: no dialog, no extra window, and the window still answers.
    QCOMPARE(boxes->boxes.size(), 0);
    // The one window is the form itself; a popup that got through would make it two.
    QCOMPARE(visibleTopLevelWindows(), 1);
    // The spy watches the form's browser and goes before it; the server goes last, so that the
    // browser has its host for as long as it lives.
    delete boxes;
    delete completed;
    delete form;
    delete server;
}

void TestCapture::lookup(const QString &city)
{
    form->ComboBox_Url->setEditText(city);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
}

// The count is cumulative: after a reading, the page is the first completion and the empty page
// the second. A count already reached returns true without a wait for another load.
bool TestCapture::waitCompleted(int count, int timeout)
{
    return waitUntil([&] { return completed->count() >= count; }, timeout);
}

void TestCapture::serveSlowly(const QString &wd, int delay, const QByteArray &page)
{
    // Takes the place of the /s handler from init(). Other terms are still answered from `pages`,
    // without delay, but one that is not there gets an empty body.
    server->handle(u"/s"_qs, [this, wd, delay, page](const PageServer::Request &request, QTcpSocket *socket) {
        const QByteArray body = request.value(u"wd"_qs) == wd ? page : pages.value(request.value(u"wd"_qs));
        // The socket is the timer's context: if the connection's socket is destroyed before the
        // delay is over, the reply is dropped instead of being written to a dead object.
        QTimer::singleShot(request.value(u"wd"_qs) == wd ? delay : 0, socket,
            [socket, body] { PageServer::reply(socket, 200, "text/html; charset=utf-8", body); });
    });
}

void TestCapture::readsRenderedText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("line"); // empty: nothing is added

    // 甲 before the start label and everything from 数据来源 on are cut away, then the city is put in
    // front: 北京 + "空气质量指数： 85 良".
    QTest::newRow("reading") << u"甲空气质量指数： 85 良<br>数据来源：乙"_qs
                             << u"北京空气质量指数： 85 良"_qs;
    QTest::newRow("no end label") << u"空气质量指数： 85 良"_qs << QString();
    // The start label includes the colon, which this text lacks, so the cut runs from the
    // beginning of the page to the end label.
    QTest::newRow("no start label") << u"本市空气质量指数较好 数据来源：乙"_qs
                                    << u"北京本市空气质量指数较好"_qs;
    // The site name between label and number is taken out, which leaves "空气质量指数：" and " 70".
    QTest::newRow("noise") << u"空气质量指数：_PM2.5监测网 70 数据来源：乙"_qs << u"北京空气质量指数： 70"_qs;
    QTest::newRow("blank") << u"  <br> &nbsp; <p>\n</p>"_qs << QString();
    QTest::newRow("hidden text is not page text")
        << u"<div style=\"display:none\">空气质量指数： 99 数据来源：乙</div>"_qs << QString();
    // The tab in the expected line is how rendered text separates two table cells; the tags
    // themselves leave nothing.
    QTest::newRow("markup between the labels")
        << u"<table><tr><td>空气质量指数：</td><td><b>120</b> 轻度</td></tr></table><span>数据来源：</span>"_qs
        << u"北京空气质量指数：\t120 轻度"_qs;
    QTest::newRow("written by script while loading")
        << u"<div id=r></div><script>document.getElementById('r').textContent = "
           u"'空气质量指数： ' + (40 + 2) + ' 优 数据来源：站';</script>"_qs
        << u"北京空气质量指数： 42 优"_qs;
    QTest::newRow("written on the load event")
        << u"<div id=r>加载中</div><script>addEventListener('load', function () { "
           u"document.getElementById('r').innerText = '空气质量指数： 77 良 数据来源：站'; });</script>"_qs
        << u"北京空气质量指数： 77 良"_qs;
    // The page's own getter would give 1. Expecting 64 proves that the capture does not go through
    // what the page's scripts have redefined.
    QTest::newRow("page redefines innerText")
        << u"<script>Object.defineProperty(HTMLElement.prototype, 'innerText', {get: function () "
           u"{ return '空气质量指数： 1 数据来源：假'; }});</script><p>空气质量指数： 64 良 数据来源：站</p>"_qs
        << u"北京空气质量指数： 64 良"_qs;
}

void TestCapture::readsRenderedText()
{
    QFETCH(QString, body);
    QFETCH(QString, line);
    pages.insert(u"北京空气质量指数"_qs, PageServer::html(body));
    lookup(u"北京"_qs);
    QVERIFY(waitCompleted(1));
    if (line.isEmpty()) {
        QVERIFY(form->Memo1->toPlainText().isEmpty());
        QCOMPARE(form->WebBrowser1->LocationURL().path(), u"/s"_qs); // stays on the page
    } else {
        // Compared without retrying: the line has to be there by the time the first completion is
        // seen.
        QCOMPARE(form->Memo1->toPlainText(), line);
        LUMORA_TRY_VERIFY(parked(), 20000);
        QVERIFY(waitCompleted(2)); // the empty page completes too, and adds nothing
        QCOMPARE(form->Memo1->toPlainText(), line);
    }
}

void TestCapture::gbkPage()
{
    server->handle(u"/s"_qs, [](const PageServer::Request &, QTcpSocket *socket) {
        // "本市空气质量指数： 58 良 数据来源：中国环境监测总站" in GBK.
        const QByteArray gbk =
            "<html><body>\xb1\xbe\xca\xd0\xbf\xd5\xc6\xf8\xd6\xca\xc1\xbf\xd6\xb8\xca\xfd\xa3\xba"
            "\x20\x35\x38\x20\xc1\xbc\x20\xca\xfd\xbe\xdd\xc0\xb4\xd4\xb4\xa3\xba\xd6\xd0\xb9\xfa"
            "\xbb\xb7\xbe\xb3\xbc\xe0\xb2\xe2\xd7\xdc\xd5\xbe</body></html>";
        // Only this header names the encoding. Read as anything else, the bytes would not contain
        // the labels and no line would be added.
        PageServer::reply(socket, 200, "text/html; charset=gbk", gbk);
    });
    lookup(u"南京"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"南京空气质量指数： 58 良"_qs, 20000);
}

void TestCapture::redirectBeforeThePage()
{
    server->handle(u"/s"_qs, [](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 302, "text/html", "", {{"Location", "/result"}});
    });
    server->serve(u"/result"_qs, reading(u"天津"_qs, 91));
    lookup(u"天津"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"天津空气质量指数： 91 良"_qs, 20000);
    LUMORA_TRY_VERIFY(parked(), 20000);
}

void TestCapture::hostilePageStaysSilent()
{
    // Counts the page's attempts to open a window. The two window.open calls must each be
    // reported, yet /popup is never requested. That alert, confirm, prompt and the file chooser
    // show nothing is checked in cleanup().
    QSignalSpy newWindows(form->WebBrowser1, &WebBrowser::NewWindow2);
    pages.insert(u"杭州空气质量指数"_qs,
        PageServer::html(
            u"<script>"
            u"window.open('/popup'); window.open('about:blank', '_blank');"
            u"alert('alert'); confirm('confirm'); prompt('prompt', 'x');"
            u"onbeforeunload = function (e) { e.preventDefault(); return e.returnValue = 'stay'; };"

            u"</script><p>空气质量指数： 33 优 数据来源：站</p>"
            u"<input type=file id=f><script>document.getElementById('f').click();"
            u"location.href = 'mailto:someone@example.com';</script>"_qs));
    lookup(u"杭州"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"杭州空气质量指数： 33 优"_qs, 20000);
    // The leave-page question does not hold the browser on the page.
    LUMORA_TRY_VERIFY(parked(), 20000);
    QCOMPARE(newWindows.count(), 2);
    QVERIFY(server->requestsFor(u"/popup"_qs).isEmpty());
}

void TestCapture::pagesWithoutReading_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Both labels are present, so the SVG row fails to give a reading because of the kind of
    // document, not for want of text.
    const QByteArray labels = QString(u"空气质量指数： 10 数据来源：站"_qs).toUtf8();
    QTest::newRow("svg document, no body")
        << QByteArray("image/svg+xml")
        << "<svg xmlns='http://www.w3.org/2000/svg'><text y='20'>" + labels + "</text></svg>" << 200;
    // The length is given because the data has zero bytes, at which a plain C string would end: 8
    // bytes of signature, 4 of chunk length and 4 of chunk type make 16.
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
    server->handle(u"/s"_qs, [=](const PageServer::Request &request, QTcpSocket *socket) {
        if (request.value(u"wd"_qs) == u"成都空气质量指数"_qs)
            PageServer::reply(socket, 200, "text/html; charset=utf-8", reading(u"成都"_qs, 50));
        else
            PageServer::reply(socket, status, contentType, body);
    });
    lookup(u"西安"_qs);
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_qs).size(), 1, 20000);
    // The result is ignored on purpose; rows that do complete go on at once, the others after 3
    // seconds.
    waitCompleted(1, 3000); // a download ends without a page
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // The browser is still good for the next lookup.
    lookup(u"成都"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"成都空气质量指数： 50 良"_qs, 20000);
}

void TestCapture::refusedConnection()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused at once instead of timing out.
    probe.close();
    form->setSearchHost(u"127.0.0.1:%1"_qs.arg(closedPort));
    lookup(u"武汉"_qs);
    // A load that fails counts as completed too, and must add nothing.
    QVERIFY(waitCompleted(1));
    QVERIFY(form->Memo1->toPlainText().isEmpty());

    form->setSearchHost(server->host());
    pages.insert(u"武汉空气质量指数"_qs, reading(u"武汉"_qs, 66));
    lookup(u"武汉"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"武汉空气质量指数： 66 良"_qs, 20000);
}

void TestCapture::neverFinishingPage()
{
    // Guarded pointers, because a socket may be deleted when the browser drops the connection; the
    // loop at the end skips those.
    QList<QPointer<QTcpSocket>> held;
    server->handle(u"/s"_qs, [&](const PageServer::Request &request, QTcpSocket *socket) {
        if (request.value(u"wd"_qs) == u"深圳空气质量指数"_qs) {
            PageServer::reply(socket, 200, "text/html; charset=utf-8", reading(u"深圳"_qs, 12));
            return;
        }
        // Headers and half the page, then nothing more: the load never ends.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 100000\r\n\r\n" +
            reading(u"广州"_qs, 80));
        held << socket;
    });
    lookup(u"广州"_qs);
    LUMORA_TRY_COMPARE(held.size(), 1, 20000);
    // The condition is never true, so this simply lets 1.5 seconds pass with events handled. The
    // half page already holds a full reading, which must not be taken before the load completes.
    waitUntil([] { return false; }, 1500);
    QCOMPARE(completed->count(), 0);
    QVERIFY(form->Memo1->toPlainText().isEmpty());

    lookup(u"深圳"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"深圳空气质量指数： 12 良"_qs, 20000);
    for (const auto &socket : held)
        if (socket)
            socket->abort();
}

void TestCapture::newQueryReplacesSlowPage()
{
    serveSlowly(u"上海空气质量指数"_qs, 1500, reading(u"上海"_qs, 150));
    pages.insert(u"北京空气质量指数"_qs, reading(u"北京"_qs, 20));
    lookup(u"上海"_qs);
    // The second lookup starts only when the first request has reached the server, so it
    // interrupts a load that is really under way.
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_qs).size(), 1, 20000);
    lookup(u"北京"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 20 良"_qs, 20000);
    // The slow answer is due 1500 ms after its request, so 2500 ms is enough for a late line to
    // show up.
    waitUntil([] { return false; }, 2500); // past the slow page's answer
    QCOMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 20 良"_qs);
}

void TestCapture::newQueryAfterPageThatNeverYields()
{
    // A script that never gives the page back: the next lookup must not wait for it.
    pages.insert(u"上海空气质量指数"_qs, PageServer::html(u"<p>忙</p><script>while (true) {}</script>"_qs));
    pages.insert(u"北京空气质量指数"_qs, reading(u"北京"_qs, 20));
    lookup(u"上海"_qs);
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_qs).size(), 1, 20000);
    // Gives the page time to arrive and its endless script time to start.
    waitUntil([] { return false; }, 500);
    lookup(u"北京"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 20 良"_qs, 30000);
}

void TestCapture::clearWhileLoadingAndCityAtCaptureTime()
{
    // The delay leaves room to type, clear and change the city before the page arrives.
    serveSlowly(u"成都空气质量指数"_qs, 800, reading(u"成都"_qs, 35));
    lookup(u"成都"_qs);
    form->Memo1->setPlainText(u"typed meanwhile"_qs);
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // The line carries the city box's text when the page arrives, not when it was asked for.
    form->ComboBox_Url->setEditText(u"别处"_qs);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"别处空气质量指数： 35 良"_qs, 20000);
}

void TestCapture::duplicateInOtherCaseIsNotAdded()
{
    serveSlowly(u"北京空气质量指数"_qs, 800,
        PageServer::html(u"<p>空气质量指数：AQI 85 Good</p><p>数据来源：站</p>"_qs));
    lookup(u"北京"_qs);
    // Differs from the page's line only in case, "aqi 85 good" against "AQI 85 Good", and is set
    // while the page is still delayed. The comparison ignores case, so the line counts as already
    // present.
    form->Memo1->setPlainText(u"北京空气质量指数：aqi 85 good"_qs);
    QVERIFY(waitCompleted(1));
    QCOMPARE(form->Memo1->toPlainText(), u"北京空气质量指数：aqi 85 good"_qs);
    QCOMPARE(form->WebBrowser1->LocationURL().path(), u"/s"_qs); // not parked

    // Only the exact completion text counts.
    form->Memo1->clear();
    // Calls the handler directly with near misses: no text, a space after or before the word, and
    // another status.
    for (const QString &status : {QString(), u"完成 "_qs, u"正在打开网页"_qs, u" 完成"_qs})
        form->WebBrowser1StatusTextChange(form->WebBrowser1, status);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // The browser is still on the result page, so the exact text captures it again; with the memo
    // cleared the line is no longer a duplicate, and the browser parks.
    form->WebBrowser1StatusTextChange(form->WebBrowser1, u"完成"_qs);
    QCOMPARE(form->Memo1->toPlainText(), u"北京空气质量指数：AQI 85 Good"_qs);
    LUMORA_TRY_VERIFY(parked(), 20000);
}

LUMORA_GUI_TEST_MAIN(TestCapture)
#include "tst_capture.moc"
