// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LookupFixture.h"
#include "PageServer.h"
#include "Unit1.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(PageServer::Handler)

// Search pages that do not hold still: a page that sends itself on (a script, a refresh tag)
// is followed on the search host, and one that sends the lookup to a robot check says so. The
// real engine against a local server, each lookup started while an earlier lookup's page, its
// reading on screen, is still loading.
class TestMovingPages : public QObject, private LookupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lookupEnds_data();
    void lookupEnds();

private:
    QStringList messages() const;
    std::unique_ptr<QSignalSpy> statusChanges;
};

static const QString Wd = u"北京空气质量指数"_s;
static const QString Blocked = u"搜索网站要求人机验证，没有给出北京的结果。"_s;
static const QString NoReading = u"没有在搜索结果中找到北京的空气质量指数。"_s;
static const QString Reading = u"北京：58，2级 良。可以正常进行室外活动。"_s;
static const QString Line = u"北京空气质量指数： 58 良"_s;

static void reply(QTcpSocket *socket, const QString &html)
{
    PageServer::reply(socket, 200, "text/html; charset=utf-8", html.toUtf8());
}

// The search page once the page has moved on (a second request), else `first`.
static PageServer::Handler secondHasReading(const QString &first)
{
    return [first](const PageServer::Request &request, QTcpSocket *socket) {
        if (request.value(u"t"_s) == u"2"_s || request.header("Cookie").contains("seen=1"))
            PageServer::reply(
                socket, 200, "text/html; charset=utf-8", LookupFixture::reading(u"北京"_s, u" 58 良"_s));
        else
            reply(socket, QString::fromUtf8(PageServer::html(first)));
    };
}

static PageServer::Handler redirectTo(const QByteArray &location)
{
    return [location](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(socket, 302, "text/html", "", {{"Location", location}});
    };
}

void TestMovingPages::init()
{
    setUp();
    form->WebBrowser1->setTimeLimit(8s);
    statusChanges = std::make_unique<QSignalSpy>(form->StatusBar1, &QStatusBar::messageChanged);
}

void TestMovingPages::cleanup()
{
    QCOMPARE(boxes->boxes.size(), 0);
    QCOMPARE(visibleTopLevelWindows(), 1);
    statusChanges.reset();
    tearDown();
}

QStringList TestMovingPages::messages() const
{
    return statusMessages(*statusChanges);
}

void TestMovingPages::lookupEnds_data()
{
    QTest::addColumn<PageServer::Handler>("answer"); // how the search host answers 北京's search
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("line"); // empty: nothing is added

    const QByteArray backurl = QUrl::toPercentEncoding(u"http://www.baidu.com/s?wd="_s + Wd);
    QTest::newRow("robot check: redirect to another host")
        << redirectTo("http://wappass.example.invalid/static/captcha/tuxing.html?ak=1&backurl=" + backurl)
        << Blocked << QString();
    QTest::newRow("robot check: a verification page on the search host")
        << redirectTo("/static/captcha/check?backurl=" + backurl) << Blocked << QString();
    QTest::newRow("robot check: its title")
        << PageServer::Handler([](const PageServer::Request &, QTcpSocket *socket) {
               reply(socket,
                   u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>百度安全验证</title></head>"
                   u"<body><p>网络不给力，请稍后重试</p><p>请完成下方验证后继续操作</p></body></html>"_s);
           })
        << Blocked << QString();

    QTest::newRow("cookie set, reload by script")
        << secondHasReading(u"<p>请稍候</p><script>document.cookie = 'seen=1'; location.reload();</script>"_s)
        << Reading << Line;
    QTest::newRow("location.replace once loaded")
        << secondHasReading(u"<p>请稍候</p><script>addEventListener('load', function () {"
                            u" location.replace(location.href + '&t=2'); });</script>"_s)
        << Reading << Line;
    QTest::newRow("refresh tag")
        << secondHasReading(
               u"<meta http-equiv=\"refresh\" content=\"0; url=/s?wd=%1&t=2\"><p>请稍候</p>"_s.arg(
                   QString::fromLatin1(QUrl::toPercentEncoding(Wd))))
        << Reading << Line;
    QTest::newRow("reloads itself for ever") << PageServer::Handler([](const PageServer::Request &,
                                                                        QTcpSocket *socket) {
        reply(socket,
            QString::fromUtf8(PageServer::html(u"<p>请稍候</p><script>addEventListener('load', function () {"
                                               u" setTimeout(function () { location.reload(); }, 0); });"
                                               u"</script>"_s)));
    }) << NoReading << QString();
    QTest::newRow("nothing scheduled")
        << PageServer::Handler([](const PageServer::Request &, QTcpSocket *socket) {
               reply(socket, QString::fromUtf8(PageServer::html(u"<p>抱歉，没有找到</p>"_s)));
           })
        << NoReading << QString();
}

void TestMovingPages::lookupEnds()
{
    QFETCH(PageServer::Handler, answer);
    QFETCH(QString, status);
    QFETCH(QString, line);
    answers.insert(Wd, answer);

    // The worst state to start from: an earlier lookup's page, its reading on screen, still loading.
    pages.insert(u"广州空气质量指数"_s, stillLoading(reading(u"广州"_s, u" 80 良"_s)));
    lookup(u"广州"_s);
    QVERIFY(waitUntil([&] { return !held.isEmpty(); }, 20000));

    lookup(u"北京"_s);
    LUMORA_TRY_COMPARE(messages().size(), 3, 20000);
    QCOMPARE(messages(), (QStringList{u"正在查询广州…"_s, u"正在查询北京…"_s, status}));
    QCOMPARE(form->StatusBar1->accessibleName(), status);
    QCOMPARE(form->Memo1->toPlainText(), line);
    // The main frame never left the search host, nor went to the verification page on it.
    QVERIFY(form->WebBrowser1->LocationURL().host() == u"127.0.0.1"_s ||
        form->WebBrowser1->LocationURL() == QUrl(u"about:blank"_s));
    QVERIFY(server->requestsFor(u"/static/captcha/check"_s).isEmpty());
    // A page that kept sending itself on was followed a few times, and went nowhere once the
    // lookup had ended; nothing more was said.
    const qsizetype searches = server->requestsFor(u"/s"_s).size();
    QVERIFY2(searches <= 1 + 1 + 5, qPrintable(QString::number(searches)));
    QVERIFY(!waitUntil([&] { return messages().size() > 3; }, 1000));
    QCOMPARE(server->requestsFor(u"/s"_s).size(), searches);
    QCOMPARE(form->Memo1->toPlainText(), line);
}

LUMORA_GUI_TEST_MAIN(TestMovingPages)
#include "tst_moving_pages.moc"
