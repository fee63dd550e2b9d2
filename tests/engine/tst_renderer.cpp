// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LookupFixture.h"
#include "PageServer.h"
#include "Unit1.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpSocket>
#include <QWebEnginePage>

#include <csignal>

using namespace Qt::StringLiterals;

// The hidden page's renderer killed (as the system does to a process out of memory, or as it
// crashes): the lookup under way starts over in a new page, and one after it is not held up.
class TestRenderer : public QObject, private LookupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup()
    {
        QCOMPARE(boxes->boxes.size(), 0);
        tearDown();
    }
    void killed_data();
    void killed();

private:
    // Kills the renderer of the browser's page; false when it has none.
    bool killRenderer();
};

bool TestRenderer::killRenderer()
{
    QPointer<QWebEnginePage> page = form->WebBrowser1->findChild<QWebEnginePage *>();
    const qint64 pid = page ? page->renderProcessPid() : 0;
    if (pid <= 0)
        return false;
    ::kill(pid_t(pid), SIGKILL);
    // The browser may replace the page as it hears of it.
    return waitUntil([&] { return !page || page->renderProcessPid() != pid; }, 10000);
}

void TestRenderer::killed_data()
{
    QTest::addColumn<bool>("midLoad"); // killed while 北京's lookup waits for its page, or before it
    QTest::newRow("while a lookup loads") << true;
    QTest::newRow("between lookups") << false;
}

void TestRenderer::killed()
{
    QFETCH(bool, midLoad);
    // Mid-load, the first request for 北京's page is never answered; any later one is.
    answers.insert(u"北京空气质量指数"_s, [this, midLoad](const PageServer::Request &, QTcpSocket *socket) {
        if (midLoad && held.size() == 1)
            held << socket;
        else
            PageServer::reply(socket, 200, "text/html; charset=utf-8", reading(u"北京"_s, u" 35 优"_s));
    });
    if (midLoad) {
        // The worst state to start from: an earlier lookup's page, its reading on screen, still
        // loading.
        pages.insert(u"广州空气质量指数"_s, stillLoading(reading(u"广州"_s, u" 80 良"_s)));
        lookup(u"广州"_s);
        QVERIFY(waitUntil([&] { return !held.isEmpty(); }, 20000));
    } else {
        // A lookup that has ended, its page left on screen.
        lookup(u"上海"_s);
        QVERIFY(waitUntil([&] { return completed->count() == 1; }, 20000));
        QVERIFY(killRenderer());
    }
    const int before = completed->count();
    lookup(u"北京"_s);
    if (midLoad) {
        LUMORA_TRY_COMPARE(held.size(), 2, 20000);
        QVERIFY(killRenderer());
    }
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), u"北京空气质量指数： 35 优"_s, 20000);
    QCOMPARE(form->StatusBar1->currentMessage(), u"北京：35，1级 优。参加户外活动呼吸清新空气。"_s);
    // One end for 北京, and one for the empty page the browser then goes to.
    LUMORA_TRY_COMPARE(completed->count(), before + 2, 20000);
    QVERIFY(!waitUntil([&] { return completed->count() > before + 2; }, 1000));
}

LUMORA_GUI_TEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
