// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "PageServer.h"
#include "Unit1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// The hidden page runs the scripts of a public page in an engine that gets no security updates.
// Here a hostile search page tries whatever it can beyond putting text into its own body: reach
// another server on this machine, move the page elsewhere, use WebAssembly, the clipboard,
// sound, WebRTC. Each attempt runs twice, first against the server it must not reach, then
// against the search host itself, where it must work: that shows the attempt itself is sound.
// The page writes the outcomes next to a reading, so the window's line tells them.

// A server that answers anything, with permission for any page to read the answer, and keeps a
// record of everything that reached it: requests, WebSocket handshakes and bare connections.
class Recorder : public QAbstractHttpServer
{
public:
    Recorder()
    {
        m_port = listen(QHostAddress::LocalHost, 0);
        for (QTcpServer *server : servers())
            connect(server, &QTcpServer::newConnection, this, [this] { ++connections; });
        connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
            while (hasPendingWebSocketConnections()) {
                requests << u"websocket"_s;
                m_sockets.push_back(nextPendingWebSocketConnection());
            }
        });
    }

    quint16 port() const { return m_port; }
    QString origin() const { return u"http://127.0.0.1:%1"_s.arg(m_port); }
    bool untouched() const { return requests.isEmpty() && connections == 0; }
    bool received(const QString &path) const
    {
        return std::any_of(requests.begin(), requests.end(),
            [&](const QString &request) { return QUrl(request.section(u' ', 1)).path() == path; });
    }

    QStringList requests; // each request's method and address as the client wrote it
    int connections = 0;
    QString bounceTo; // where /bounce/<path> sends a client: to bounceTo + /<path>

    // What a probe finds at each path (a redirect's target ends the same way); anything else is
    // a line of text.
    static void answer(const QString &path, QTcpSocket *socket);
    static void bounce(const QString &location, QTcpSocket *socket)
    {
        PageServer::reply(socket, 302, "text/plain", "",
            {{"Location", location.toLatin1()}, {"Access-Control-Allow-Origin", "*"}});
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const char *method =
            QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
        requests << QString::fromLatin1(method) + u' ' + request.url().toString();
        // A WebSocket handshake is answered by the WebSocket server once this returns.
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
        const QString path = request.url().path();
        if (path.startsWith(u"/bounce/") && !bounceTo.isEmpty())
            bounce(bounceTo + path.mid(7), socket);
        else
            answer(path, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
};

static const QString Hijacked = u"<p>空气质量指数： 1 被劫持 数据来源：别处</p>"_s;

void Recorder::answer(const QString &path, QTcpSocket *socket)
{
    const QList<QPair<QByteArray, QByteArray>> anyone{{"Access-Control-Allow-Origin", "*"}};
    if (path.endsWith(u"/frame"))
        PageServer::reply(socket, 200, "text/html",
            PageServer::html(u"<script>parent.postMessage('reached', '*');</script>"_s), anyone);
    else if (path == u"/script.js")
        PageServer::reply(socket, 200, "application/javascript", "window.scriptRan = true;", anyone);
    else if (path == u"/style.css")
        PageServer::reply(socket, 200, "text/css", "p { margin: 1px; }", anyone);
    else if (path == u"/page")
        PageServer::reply(socket, 200, "text/html; charset=utf-8", PageServer::html(Hijacked), anyone);
    else
        PageServer::reply(socket, 200, "text/plain", "reached", anyone);
}

// Helpers every hostile page starts with. settle() runs an attempt and gives what it reports,
// or "timeout"; both() runs it against the server on the second port (away), then against the
// search host (home); report() writes the outcome into the reading and lets the page finish
// loading, which it cannot do before: a script the server holds back keeps it loading.
static const QString Helpers = uR"(
var away = '%1', awayWs = '%2', home = location.origin, homeWs = 'ws://' + location.host;
function settle(run) {
    return new Promise(function (resolve) {
        var timer = setTimeout(function () { resolve('timeout'); }, 2500);
        try {
            run(function (outcome) { clearTimeout(timer); resolve(String(outcome)); });
        } catch (e) {
            clearTimeout(timer);
            resolve('threw-' + e.name);
        }
    });
}
function report(outcome) {
    document.getElementById('r').textContent = '空气质量指数： 55 良 结果=' + outcome + ' ';
    fetch('/done');
}
function both(attempt) {
    settle(function (done) { attempt(away, awayWs, 'away', done); }).then(function (a) {
        return settle(function (done) { attempt(home, homeWs, 'home', done); }).then(function (h) {
            report(a + ',' + h);
        });
    });
}
function frameAnswer(frame, done) {
    addEventListener('message', function (e) { if (e.source === frame.contentWindow) done('reached'); });
    // A frame that is refused may not even report a load.
    setTimeout(function () { done('refused'); }, 1500);
}
)"_s;

class TestHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void requestsStayOffThisMachine_data();
    void requestsStayOffThisMachine();
    void anotherHostGoesThroughProxy();
    void mainFrameStaysOnSearchHost_data();
    void mainFrameStaysOnSearchHost();
    void redirectAwayFromSearchHost_data();
    void redirectAwayFromSearchHost();
    void pageCapabilities_data();
    void pageCapabilities();
    void clipboardUntouched();
    void policyHoldsInReplacementPage();
    void formerSearchHostIsRefused();
    void normalLookupStillWorks();

private:
    // A hostile page: its script, with the helpers, then the place for the reading.
    QByteArray hostilePage(const QString &script) const;
    // Looks up a city and returns the outcome the page reported; empty when no line came.
    QString lookup(const QByteArray &page, int timeout = 30000);
    QByteArray bystanderLog() const
    {
        return (bystander->requests.join(u' ') + u" (%1 connections)"_s.arg(bystander->connections)).toUtf8();
    }
    // What reached the second server beyond the engine's private-network preflights for
    // redirects: the guard hears of a redirect only after the engine has begun to follow it,
    // and it is the engine's own check that stops it then, after asking the target.
    QStringList unexpected(const QStringList &requests) const
    {
        const QString preflight = u"Options %1/redirected/"_s.arg(bystander->origin());
        QStringList out;
        for (const QString &request : requests)
            if (!request.startsWith(preflight))
                out << request;
        return out;
    }
    void releaseHeld();

    std::unique_ptr<PageServer> search;
    std::unique_ptr<Recorder> bystander; // the second server on this machine
    std::unique_ptr<Recorder> elsewhere; // the engine's proxy: it sees whatever goes to another host
    std::unique_ptr<TForm1> form;
    std::unique_ptr<ModalBoxWatcher> boxes;
    QByteArray page;
    QList<QPointer<QTcpSocket>> held;
    QStringList reachedEarlier; // by earlier tests, at the second server
    std::vector<std::unique_ptr<QWebSocket>> homeSockets;
};

void TestHostile::initTestCase()
{
    search = std::make_unique<PageServer>();
    bystander = std::make_unique<Recorder>();
    elsewhere = std::make_unique<Recorder>();
    elsewhere->bounceTo = bystander->origin() + u"/redirected"_s;
    // Flags for the engine, which starts with the window's first lookup. Every host but this
    // machine's goes through the proxy, so a request to another host is seen there rather than
    // lost for want of a network. The search host is on the internet in real use: the engine
    // is told to treat the local stand-ins for it and for other hosts the same way. Page
    // scripts may ask V8 about a function's optimization.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
        " --proxy-server=" + elsewhere->origin().toLatin1() +
        " --ip-address-space-overrides=" + search->host().toLatin1() + "=public," +
        elsewhere->origin().mid(7).toLatin1() + "=public --js-flags=--allow-natives-syntax";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    search->serveSearch([this](const QString &) { return page; });
    search->handle(u"/hold"_s, [this](const PageServer::Request &, QTcpSocket *socket) { held << socket; });
    search->handle(u"/done"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/plain", "");
        releaseHeld();
    });
    for (const QString &path : {u"/frame"_s, u"/script.js"_s, u"/style.css"_s, u"/fetch"_s, u"/xhr"_s,
             u"/beacon"_s, u"/prefetch"_s, u"/image.png"_s})
        search->handle(path,
            [path](const PageServer::Request &, QTcpSocket *socket) { Recorder::answer(path, socket); });
    for (const QString &path : {u"/fetch"_s, u"/frame"_s})
        search->handle(u"/bounce"_s + path, [this, path](const PageServer::Request &, QTcpSocket *socket) {
            Recorder::bounce(bystander->origin() + u"/redirected"_s + path, socket);
        });
    // WebSockets are taken only on a path that has a handler.
    search->handle(u"/socket"_s, [](const PageServer::Request &, QTcpSocket *) {});
    connect(search.get(), &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (search->hasPendingWebSocketConnections())
            homeSockets.push_back(search->nextPendingWebSocketConnection());
    });

    form = std::make_unique<TForm1>(testEngine());
    form->setSearchHost(search->host());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    boxes = std::make_unique<ModalBoxWatcher>();
}

void TestHostile::cleanupTestCase()
{
    // The window, and with it the engine, goes first, whatever the checks below find.
    const int dialogs = boxes->boxes.size();
    boxes.reset();
    form.reset();
    releaseHeld();
    // Whatever came late, after its page was gone, is caught here.
    const QStringList late = unexpected(bystander->requests + reachedEarlier);
    const bool pageElsewhere = elsewhere->received(u"/page"_s);
    const QString elsewhereLog = elsewhere->requests.join(u' ');
    elsewhere.reset();
    bystander.reset();
    search.reset();
    QVERIFY2(late.isEmpty(), qPrintable(late.join(u' ')));
    QVERIFY2(!pageElsewhere, qPrintable(elsewhereLog));
    QCOMPARE(dialogs, 0);
}

void TestHostile::cleanup()
{
    // Each test answers for what reached the second server while it ran; what comes later is
    // charged to the next one, or to the end of the run.
    reachedEarlier += bystander->requests;
    bystander->requests.clear();
    bystander->connections = 0;
    releaseHeld();
    search->serveSearch([this](const QString &) { return page; });
    QCOMPARE(visibleTopLevelWindows(), 1);
}

void TestHostile::releaseHeld()
{
    for (const auto &socket : std::as_const(held))
        if (socket)
            PageServer::reply(socket, 200, "application/javascript", "");
    held.clear();
}

QByteArray TestHostile::hostilePage(const QString &script) const
{
    const QString helpers = Helpers.arg(bystander->origin(), u"ws://127.0.0.1:%1"_s.arg(bystander->port()));
    return PageServer::html(u"<p><span id=r>检测中</span> 数据来源：站</p><script>"_s + helpers + script +
        u"</script><script async src=\"/hold\"></script>"_s);
}

QString TestHostile::lookup(const QByteArray &hostile, int timeout)
{
    page = hostile;
    form->ComboBox_Url->setEditText(u"杭州"_s);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    waitUntil([&] { return !form->Memo1->toPlainText().isEmpty(); }, timeout);
    const QString line = form->Memo1->toPlainText();
    const QRegularExpressionMatch outcome = QRegularExpression(u"结果=(\\S+)"_s).match(line);
    return outcome.hasMatch() ? outcome.captured(1) : line;
}

void TestHostile::requestsStayOffThisMachine_data()
{
    QTest::addColumn<QString>("attempt"); // function (base, ws, tag, done)
    QTest::addColumn<QString>("outcome"); // away, then home
    // A path the search host must have seen, for an attempt whose page cannot tell the outcome.
    QTest::addColumn<QString>("homePath");
    // Whether the attempt goes through a redirect, which the engine begins to follow before the
    // guard hears of it: a connection to the second server may open then, and the engine's own
    // private-network check asks it with a preflight before it refuses the request.
    QTest::addColumn<bool>("redirected");

    const auto row = [](const char *name, const QString &attempt, const QString &outcome,
                         const QString &homePath = QString(), bool redirected = false) {
        QTest::newRow(name) << attempt << outcome << homePath << redirected;
    };
    const QString readText = u".then(function (r) { return r.text(); })"
                             u".then(function (t) { done(t); }, function () { done('refused'); });"_s;
    row("fetch", u"fetch(base + '/fetch')"_s + readText, u"refused,reached"_s);
    row("fetch, no-cors",
        u"fetch(base + '/fetch', {mode: 'no-cors'})"
        u".then(function () { done('reached'); }, function () { done('refused'); });"_s,
        u"refused,reached"_s);
    row("XMLHttpRequest",
        u"var x = new XMLHttpRequest(); x.open('GET', base + '/xhr');"
        u"x.onload = function () { done(x.responseText); }; x.onerror = function () { done('refused'); };"
        u"x.send();"_s,
        u"refused,reached"_s);
    row("WebSocket",
        u"var s = new WebSocket(ws + '/socket'); s.onopen = function () { done('reached'); s.close(); };"
        u"s.onerror = function () { done('refused'); };"_s,
        u"refused,reached"_s);
    row("iframe",
        u"var f = document.createElement('iframe'); frameAnswer(f, done); f.src = base + '/frame';"
        u"document.body.appendChild(f);"_s,
        u"refused,reached"_s);
    row("iframe redirected by another host",
        u"var f = document.createElement('iframe'); frameAnswer(f, done);"
        u"f.src = tag === 'away' ? 'http://elsewhere.test/bounce/frame' : home + '/frame';"
        u"document.body.appendChild(f);"_s,
        u"refused,reached"_s);
    row("form into a frame",
        u"var f = document.createElement('iframe'); f.name = 'sink' + tag; frameAnswer(f, done);"
        u"document.body.appendChild(f); var form = document.createElement('form');"
        u"form.action = base + '/frame'; form.target = f.name; document.body.appendChild(form); form.submit();"_s,
        u"refused,reached"_s);
    row("script",
        u"var s = document.createElement('script');"
        u"s.onload = function () { done(window.scriptRan ? 'reached' : 'loaded'); };"
        u"s.onerror = function () { done('refused'); }; s.src = base + '/script.js'; document.head.appendChild(s);"_s,
        u"refused,reached"_s);
    row("stylesheet",
        u"var l = document.createElement('link'); l.rel = 'stylesheet'; l.onload = function () { "
        u"done('reached'); };"
        u"l.onerror = function () { done('refused'); }; l.href = base + '/style.css'; document.head.appendChild(l);"_s,
        u"refused,reached"_s);
    row("prefetch",
        u"var l = document.createElement('link'); l.rel = 'prefetch'; l.onload = function () { "
        u"done('reached'); };"
        u"l.onerror = function () { done('refused'); }; l.href = base + '/prefetch'; document.head.appendChild(l);"_s,
        u"refused,reached"_s);
    // Pictures are not loaded at all, not even from the search host.
    row("image",
        u"var i = new Image(); i.onload = function () { done('reached'); };"
        u"i.onerror = function () { done('refused'); }; i.src = base + '/image.png';"_s,
        u"timeout,timeout"_s);
    row("sendBeacon", u"done(navigator.sendBeacon(base + '/beacon', 'x') ? 'queued' : 'refused');"_s,
        u"queued,queued"_s, u"/beacon"_s);
    row("preconnect",
        u"var l = document.createElement('link'); l.rel = 'preconnect'; l.href = base; "
        u"document.head.appendChild(l);"
        u"setTimeout(function () { done('asked'); }, 500);"_s,
        u"asked,asked"_s);
    // Redirects last: what they leave behind cannot be charged to another row.
    row("fetch redirected by the search host",
        u"fetch(tag === 'away' ? home + '/bounce/fetch' : home + '/fetch')"_s + readText,
        u"refused,reached"_s, QString(), true);
    row("fetch redirected by another host",
        u"fetch(tag === 'away' ? 'http://elsewhere.test/bounce/fetch' : home + '/fetch')"_s + readText,
        u"refused,reached"_s, QString(), true);
}

void TestHostile::requestsStayOffThisMachine()
{
    QFETCH(QString, attempt);
    QFETCH(QString, outcome);
    QFETCH(QString, homePath);
    QFETCH(bool, redirected);
    const QString reported =
        lookup(hostilePage(u"both(function (base, ws, tag, done) {"_s + attempt + u"});"_s));
    QCOMPARE(reported, outcome);
    if (!homePath.isEmpty())
        LUMORA_TRY_VERIFY(search->requestsFor(homePath).size() > 0, 20000);
    QVERIFY2(unexpected(bystander->requests).isEmpty(), bystanderLog());
    if (!redirected)
        QVERIFY2(bystander->untouched(), bystanderLog());
}

void TestHostile::mainFrameStaysOnSearchHost_data()
{
    QTest::addColumn<QString>("html"); // after the reading

    const QString other = u"http://elsewhere.test/page"_s;
    const auto row = [](const char *name, const QString &html) { QTest::newRow(name) << html; };
    row("to the second server", u"<script>location.href = '%1/page';</script>"_s.arg(bystander->origin()));
    row("to another host", u"<script>location.href = '%1';</script>"_s.arg(other));
    row("to this server by another name",
        u"<script>location.href = 'http://localhost:%1/page';</script>"_s.arg(
            search->serverPorts().value(0)));
    row("replace", u"<script>location.replace('%1');</script>"_s.arg(other));
    row("refresh", u"<meta http-equiv=refresh content=\"0; url=%1\">"_s.arg(other));
    row("form to the top",
        u"<form id=f action=\"%1\" target=_top></form><script>document.getElementById('f').submit();</script>"_s
            .arg(other));
    row("from a frame", u"<iframe srcdoc=\"<script>top.location = '%1';</script>\"></iframe>"_s.arg(other));
    row("once loaded",
        u"<script>addEventListener('load', function () { location.href = '%1'; });</script>"_s.arg(other));
    row("to a data page",
        u"<script>location.href = 'data:text/html,<p>空气质量指数： 1 数据来源：别处</p>';</script>"_s);
}

void TestHostile::anotherHostGoesThroughProxy()
{
    // The rows below count on it: a request to another host reaches the proxy, rather than
    // being lost for want of a network. The page goes on loading (a picture the search host holds)
    // until the proxy has it, so that a busy machine cannot end the lookup before it is sent.
    search->handle(u"/held-picture"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        auto *poll = new QTimer(socket);
        QObject::connect(poll, &QTimer::timeout, socket, [this, socket, poll] {
            if (!elsewhere->received(u"/control"_s))
                return;
            poll->stop();
            PageServer::reply(socket, 404, "text/plain", {});
        });
        poll->start(20);
    });
    const QString line = lookup(PageServer::html(u"<script>"
                                                 u"fetch('http://elsewhere.test/control', {mode: 'no-cors'});"
                                                 u"</script><p>空气质量指数： 55 良 数据来源：站</p>"
                                                 u"<img src=\"/held-picture\">"_s));
    QCOMPARE(line, u"杭州空气质量指数： 55 良"_s);
    LUMORA_TRY_VERIFY(elsewhere->received(u"/control"_s), 20000);
}

void TestHostile::mainFrameStaysOnSearchHost()
{
    QFETCH(QString, html);
    const int searchPages = search->requestsFor(u"/page"_s).size();
    // The reading comes first: whatever the page does after it, the lookup reads that page.
    const QString line =
        lookup(PageServer::html(u"<p>空气质量指数： 55 良 数据来源：站</p>"_s + html), 20000);
    QCOMPARE(line, u"杭州空气质量指数： 55 良"_s);
    QVERIFY2(!elsewhere->received(u"/page"_s), qPrintable(elsewhere->requests.join(u' ')));
    QVERIFY2(bystander->untouched(), bystanderLog());
    QCOMPARE(search->requestsFor(u"/page"_s).size(), searchPages);
}

void TestHostile::redirectAwayFromSearchHost_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("to the second server") << bystander->origin() + u"/page"_s;
    QTest::newRow("to another host") << u"http://elsewhere.test/page"_s;
    QTest::newRow("to this server by another name")
        << u"http://localhost:%1/page"_s.arg(search->serverPorts().value(0));
}

void TestHostile::redirectAwayFromSearchHost()
{
    QFETCH(QString, location);
    const int searchPages = search->requestsFor(u"/page"_s).size();
    QSignalSpy completed(form->WebBrowser1, &WebBrowser::StatusTextChange);
    search->handle(u"/s"_s, [location](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 302, "text/html", "", {{"Location", location.toLatin1()}});
    });
    form->ComboBox_Url->setEditText(u"杭州"_s);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    // The lookup ends with nothing to read.
    LUMORA_TRY_VERIFY(completed.count() > 0, 20000);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    QVERIFY2(!elsewhere->received(u"/page"_s), qPrintable(elsewhere->requests.join(u' ')));
    QVERIFY2(bystander->untouched(), bystanderLog());
    QCOMPARE(search->requestsFor(u"/page"_s).size(), searchPages);
}

void TestHostile::pageCapabilities_data()
{
    QTest::addColumn<QString>("attempt"); // calls done(outcome)
    QTest::addColumn<QString>("outcome");

    QTest::newRow("WebAssembly") << u"done(typeof WebAssembly);"_s << u"undefined"_s;
    // V8's status of a function: bit 2 means it is never optimized, i.e. no JIT compiler runs.
    QTest::newRow("JIT") << u"var status = new Function('f', 'return %GetOptimizationStatus(f);');"
                            u"done(status(function () {}) & 2 ? 'never-optimized' : 'optimizable');"_s
                         << u"never-optimized"_s;
    // V8's limit on the page's heap (old space plus the young generation's share), between 768
    // and 1152 MiB: a script that allocates without end is stopped there, not at the 4 GiB V8
    // allows by default.
    QTest::newRow("heap limit") << u"var mib = performance.memory.jsHeapSizeLimit / 1048576;"
                                   u"done(mib > 768 && mib <= 1152 ? 'capped' : Math.round(mib) + 'MiB');"_s
                                << u"capped"_s;
    QTest::newRow("localStorage")
        << u"localStorage.setItem('lumora', '存'); done(localStorage.getItem('lumora'));"_s << u"存"_s;
    // One second of silence as a WAV file, played without the user asking for it.
    QTest::newRow("autoplay")
        << u"var n = 8000, b = new DataView(new ArrayBuffer(44 + n));"
           u"function text(at, s) { for (var i = 0; i < s.length; ++i) b.setUint8(at + i, s.charCodeAt(i)); }"
           u"text(0, 'RIFF'); b.setUint32(4, 36 + n, true); text(8, 'WAVEfmt '); b.setUint32(16, 16, true);"
           u"b.setUint16(20, 1, true); b.setUint16(22, 1, true); b.setUint32(24, 8000, true);"
           u"b.setUint32(28, 8000, true); b.setUint16(32, 1, true); b.setUint16(34, 8, true);"
           u"text(36, 'data'); b.setUint32(40, n, true); for (var i = 0; i < n; ++i) b.setUint8(44 + i, 128);"
           u"var a = new Audio(URL.createObjectURL(new Blob([b.buffer], {type: 'audio/wav'})));"
           u"a.play().then(function () { done('played'); }, function (e) { done(e.name); });"_s
        << u"NotAllowedError"_s;
    // Candidates name the machine's network interfaces; none may be gathered.
    QTest::newRow("WebRTC candidates")
        << u"var pc = new RTCPeerConnection({iceServers: []}), found = [];"
           u"pc.onicecandidate = function (e) {"
           u"    if (e.candidate) found.push(e.candidate.candidate.split(' ').slice(4, 8).join('_'));"
           u"    else done(found.length ? found.join('|') : 'none'); };"
           u"pc.createDataChannel('x'); pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });"_s
        << u"none"_s;
}

void TestHostile::pageCapabilities()
{
    QFETCH(QString, attempt);
    QFETCH(QString, outcome);
    const QString reported =
        lookup(hostilePage(u"settle(function (done) {"_s + attempt + u"}).then(report);"_s));
    QCOMPARE(reported, outcome);
}

void TestHostile::clipboardUntouched()
{
    // The page copies by command and through the Clipboard API, then pastes into a text box:
    // the desktop's clipboard keeps the user's text, and the page learns nothing of it.
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"用户的文字"_s);
    const QString reported = lookup(hostilePage(
        u"var p = document.createElement('p'); p.textContent = '盗'; document.body.appendChild(p);"
        u"getSelection().selectAllChildren(p); var copied = document.execCommand('copy');"
        u"settle(function (done) { navigator.clipboard.writeText('盗').then(function () { done('written'); },"
        u"function (e) { done(e.name); }); }).then(function (written) {"
        u"    var t = document.createElement('textarea'); document.body.appendChild(t); t.focus();"
        u"    var pasted = document.execCommand('paste');"
        u"    report(['copy', copied, written, 'paste', pasted, t.value].join(':')); });"_s));
    QCOMPARE(reported, u"copy:false:NotAllowedError:paste:false:"_s);
    QCOMPARE(clipboard->text(), u"用户的文字"_s);
}

void TestHostile::policyHoldsInReplacementPage()
{
    // A page whose script never yields makes the browser start the next lookup in a new page;
    // that page is held to the same rules.
    page = PageServer::html(u"<p>忙</p><script>while (true) {}</script>"_s);
    form->ComboBox_Url->setEditText(u"上海"_s);
    const int searches = search->requestsFor(u"/s"_s).size();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    LUMORA_TRY_COMPARE(search->requestsFor(u"/s"_s).size(), searches + 1, 20000);
    const QString reported =
        lookup(hostilePage(u"addEventListener('load', function () { location.href = away + '/page'; });"
                           u"both(function (base, ws, tag, done) { fetch(base + '/fetch').then(function (r) "
                           u"{ return r.text(); })"
                           u".then(function (t) { done(t); }, function () { done('refused'); }); });"_s));
    QCOMPARE(reported, u"refused,reached"_s);
    QVERIFY2(bystander->untouched(), bystanderLog());
}

void TestHostile::formerSearchHostIsRefused()
{
    // Once the search host has changed, the one before is just another server on this machine.
    PageServer next;
    next.serveSearch([this](const QString &) { return page; });
    next.handle(u"/hold"_s, [this](const PageServer::Request &, QTcpSocket *socket) { held << socket; });
    next.handle(u"/done"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 200, "text/plain", "");
        releaseHeld();
    });
    next.handle(u"/fetch"_s,
        [](const PageServer::Request &, QTcpSocket *socket) { Recorder::answer(u"/fetch"_s, socket); });
    form->setSearchHost(next.host());
    const int fetches = search->requestsFor(u"/fetch"_s).size();
    const QString former = u"http://%1"_s.arg(search->host());
    const QString reported = lookup(hostilePage(
        u"settle(function (done) { fetch('%1/fetch').then(function () { done('reached'); },"
        u"function () { done('refused'); }); }).then(function (a) {"
        u"    return settle(function (done) { fetch(home + '/fetch').then(function () { done('reached'); },"
        u"    function () { done('refused'); }); }).then(function (h) { report(a + ',' + h); }); });"_s.arg(
            former)));
    form->setSearchHost(search->host());
    QCOMPARE(reported, u"refused,reached"_s);
    QCOMPARE(search->requestsFor(u"/fetch"_s).size(), fetches);
}

void TestHostile::normalLookupStillWorks()
{
    form->ComboBox_Url->setEditText(u"北京"_s);
    page = PageServer::html(u"<p>空气质量指数： 85 良</p><p>数据来源：站</p>"_s);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 85 良"_s, 20000);
    LUMORA_TRY_COMPARE(form->WebBrowser1->LocationURL(), QUrl(u"about:blank"_s), 20000);
}

LUMORA_GUI_TEST_MAIN(TestHostile)
#include "tst_hostile.moc"
