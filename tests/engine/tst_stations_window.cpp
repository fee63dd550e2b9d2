// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LookupFixture.h"
#include "MeteoServer.h"
#include "ReadingTint.h"
#include "StationServer.h"
#include "StatusBar.h"
#include "Unit1.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The window with the national stations as the source after the search page: real widgets, the
// real engine, the search page, Open-Meteo and a stand-in of the platform on 127.0.0.1.
class TestStationsWindow : public QObject, public LookupFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { StationServer::trustInThisProcess(); }
    void init();
    void cleanup();
    void robotCheckThenStations();

private:
    QStringList messages() const { return statusMessages(*statusChanges); }

    std::unique_ptr<QSignalSpy> statusChanges;
};

void TestStationsWindow::init()
{
    setUp();
    form->WebBrowser1->setTimeLimit(std::chrono::seconds(4));
    statusChanges = std::make_unique<QSignalSpy>(form->StatusBar1, &QStatusBar::messageChanged);
}

void TestStationsWindow::cleanup()
{
    QCOMPARE(boxes->boxes.size(), 0);
    statusChanges.reset();
    tearDown();
}

void TestStationsWindow::robotCheckThenStations()
{
    StationServer platform;
    MeteoServer meteo;
    meteo.set(u"北京"_s, MeteoServer::Answer::Reading);
    LookupSettings settings = form->WebBrowser1->settings();
    settings.sources = LookupSettings::Sources::Auto;
    settings.geocoding = QUrl(meteo.geocoding());
    settings.airQuality = QUrl(meteo.airQuality());
    settings.stationsFeed = QUrl(platform.feed());
    form->setSettings(settings);
    form->setShellOpener([](const QUrl &, const OpenRefused &) {});

    answers.insert(u"北京空气质量指数"_s, [](const PageServer::Request &request, QTcpSocket *socket) {
        const QByteArray back = QUrl::toPercentEncoding(u"/s?wd="_s + request.value(u"wd"_s));
        PageServer::reply(socket, 302, "text/html", {},
            {{"Location", "http://wappass.baidu.invalid/static/captcha/tuxing.html?backurl=" + back}});
    });
    // The worst state to start from: an earlier lookup's page, its reading on screen, still loading.
    answers.insert(u"广州空气质量指数"_s, [this](const PageServer::Request &, QTcpSocket *socket) {
        PageServer::reply(
            socket, 200, "text/html; charset=utf-8", stillLoading(reading(u"广州"_s, u" 80 良"_s)));
    });
    lookup(u"广州"_s);
    QVERIFY(waitUntil([&] { return !held.isEmpty(); }, 20000));

    lookup(u"北京"_s);
    const QString status =
        u"北京：110，3级 轻度（国控站点；搜索网站要求人机验证）。敏感人群减少体力消耗大的户外活动。"_s;
    LUMORA_TRY_COMPARE(messages().size(), 3, 20000);
    QCOMPARE(messages(), (QStringList{u"正在查询广州…"_s, u"正在查询北京…"_s, status}));
    const QString line =
        u"北京空气质量指数：110 轻度污染 首要污染物 PM2.5 PM2.5：70 PM10：80（国控站点 12 个均值，%1）"_s.arg(
            platform.hour().toString(u"HH:mm"_s));
    QCOMPARE(form->Memo1->toPlainText(), line);
    QCOMPARE(platform.downloads(), 1);

    // Tinted in its level's colour, and named so for a screen reader, as any reading.
    const QImage shown = form->Memo1->viewport()->grab().toImage();
    const QRect firstLine = form->Memo1->cursorRect(QTextCursor(form->Memo1->document()->firstBlock()));
    const QPoint beyondText(shown.width() - 10, firstLine.center().y());
    QCOMPARE(shown.pixelColor(beyondText * shown.devicePixelRatio()).rgb(),
        readingTint(AirQualityLevel::forIndex(110)).rgb());
    QVERIFY2(form->Memo1->accessibleDescription().endsWith(u"。北京：110，3级 轻度"_s),
        qPrintable(form->Memo1->accessibleDescription()));

    // The trend beside it, and the way on to the search page.
    QStringList labels;
    for (const QToolButton *button : form->StatusBar1->actionButtons())
        labels << button->text();
    QCOMPARE(labels, (QStringList{u"趋势"_s, u"在浏览器中打开"_s}));
    QTest::keyClick(form->StatusBar1->actionButtons().constFirst(), Qt::Key_Space);
    const auto trendShown = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(),
            [](const QWidget *w) { return w->isVisible() && w->windowTitle() == u"北京 · 空气趋势"_s; });
    };
    QTRY_VERIFY(trendShown());

    // The same city again within the hour: the feed in memory answers, and the line is there once.
    statusChanges->clear();
    lookup(u"北京"_s);
    LUMORA_TRY_COMPARE(messages().size(), 2, 20000);
    QCOMPARE(messages().constLast(), status);
    QCOMPARE(form->Memo1->toPlainText(), line);
    QCOMPARE(platform.downloads(), 1);
}

LUMORA_GUI_TEST_MAIN(TestStationsWindow)
#include "tst_stations_window.moc"
