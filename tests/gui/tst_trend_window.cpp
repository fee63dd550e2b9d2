// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AirQualityLevel.h"
#include "AirTrend.h"
#include "GuiTestHelpers.h"
#include "MeteoServer.h"
#include "ReadingTint.h"
#include "TrendChart.h"
#include "TrendWindow.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// PM2.5 for the 48 hours around now: 良 (80) with six hours of 中度 (172) at hours -12 to -7,
// the hour now 良, then a forecast of 轻度 (137) clearing to 优 (50).
QList<std::optional<double>> worsensThenClears()
{
    QList<std::optional<double>> pm25(AirTrend::BarCount, 50.0);
    for (int i = 11; i < 17; ++i)
        pm25[i] = 130.0;
    for (int i = AirTrend::NowBar + 1; i < AirTrend::BarCount; ++i)
        pm25[i] = i < AirTrend::NowBar + 7 ? 100.0 : 35.0;
    pm25[3] = std::nullopt;
    return pm25;
}

} // namespace

// The trend window against a local Open-Meteo: what its bars, line and caption show, what it says
// when Open-Meteo fails, and how the main window opens it.
class TestTrendWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void barsAndCaption();
    void crispAtScale_data();
    void crispAtScale();
    void escapeCloses();
    void failureAfterATrend_data();
    void failureAfterATrend();
    void oneWindowPerCity();
    void keptOnTheScreen_data();
    void keptOnTheScreen();
    void fromTheResultsArea();
    void menuByKeyboard_data();
    void menuByKeyboard();

private:
    LookupSettings settings() const;

    MeteoServer meteo;
};

LookupSettings TestTrendWindow::settings() const
{
    LookupSettings s = testLookupSettings();
    s.sources = LookupSettings::Sources::OpenMeteo;
    s.geocoding = QUrl(meteo.geocoding());
    s.airQuality = QUrl(meteo.airQuality());
    return s;
}

void TestTrendWindow::init()
{
    meteo.setTrend(u"北京"_s, worsensThenClears());
    meteo.set(u"上海"_s, MeteoServer::Answer::Reading, 35);
    setUp();
    form->setSettings(settings());
}

void TestTrendWindow::cleanup()
{
    tearDown();
}

void TestTrendWindow::barsAndCaption()
{
    // Nothing asks Open-Meteo until a trend is asked for.
    QVERIFY(meteo.requestsFor(u"/v1/search"_s).isEmpty());
    const QPointer<TrendWindow> window = form->showTrend(u"北京"_s);
    QCOMPARE(window->windowTitle(), u"北京 · 空气趋势"_s);
    QCOMPARE(window->state(), TrendWindow::State::Loading);
    QCOMPARE(window->caption(), u"正在向 Open-Meteo 查询北京的空气趋势…"_s);
    LUMORA_TRY_COMPARE(window->state(), TrendWindow::State::Shown, 5000);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    TrendChart *chart = window->chart();
    // The caption names the city and says the figures are a model's.
    const QString caption =
        u"北京（Open-Meteo 模型估算）：过去 24 小时最高 172（4级 中度），现在 80（2级 良），"
        u"未来 24 小时最高 137（3级 轻度）"_s;
    QCOMPARE(window->caption(), caption);
    QCOMPARE(chart->accessibleDescription(), caption);

    const QImage picture = chart->grab().toImage();
    const auto colourAt = [&picture](
                              QPointF point) { return picture.pixelColor(point.toPoint()).rgb() & 0xffffff; };
    // A measured 中度 hour is the chart's 中度 colour; a forecast 轻度 hour is lighter than 轻度.
    const QRectF level4 = chart->barRect(13);
    QVERIFY(!level4.isEmpty());
    QCOMPARE(colourAt(level4.center()), AirQualityLevel::forIndex(172).rgb);
    const QColor forecast = QColor::fromRgb(colourAt(chart->barRect(AirTrend::NowBar + 2).center()));
    const QColor level3 = QColor::fromRgb(AirQualityLevel::forIndex(137).rgb);
    QVERIFY(forecast.lightness() > level3.lightness());
    QCOMPARE(forecast.hue(), level3.hue());
    // Each bar's tooltip names its hour.
    QHelpEvent help(
        QEvent::ToolTip, level4.center().toPoint(), chart->mapToGlobal(level4.center().toPoint()));
    QApplication::sendEvent(chart, &help);
    QCOMPARE(QToolTip::text(), AirTrend::tooltip(chart->bars().at(13)));
    QVERIFY(QToolTip::text().contains(u"4级 中度"_s));
    QToolTip::hideText();
    // A missing hour leaves a gap: its slot shows the band behind it, as high as its neighbours.
    QVERIFY(chart->barRect(3).isEmpty());

    // The "现在" line lies between the hour now and the next, drawn above both bars.
    const qreal now = chart->nowLineX();
    QVERIFY(chart->barRect(AirTrend::NowBar).right() <= now);
    QVERIFY(now <= chart->barRect(AirTrend::NowBar + 1).left());
    const qreal aboveBars = chart->barRect(AirTrend::NowBar).top() - 10;
    QCOMPARE(colourAt({now, aboveBars}), TrendChart::nowLineColour().rgb() & 0xffffff);
    QVERIFY(colourAt({chart->barRect(AirTrend::NowBar - 1).center().x(), aboveBars}) !=
        (TrendChart::nowLineColour().rgb() & 0xffffff));
}

void TestTrendWindow::crispAtScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
}

void TestTrendWindow::crispAtScale()
{
    QFETCH(qreal, scale);
    TrendWindow *window = form->showTrend(u"北京"_s);
    LUMORA_TRY_COMPARE(window->state(), TrendWindow::State::Shown, 5000);
    TrendChart *chart = window->chart();
    // Drawn for a screen of that scale: every bar edge on a device pixel, no blended colours.
    QImage picture(chart->size() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    chart->render(&picture);
    QSet<QRgb> drawn{TrendChart::nowLineColour().rgb()};
    for (const AirTrend::Bar &bar : chart->bars())
        if (bar.level)
            drawn << TrendChart::barColour(bar).rgb();
    for (const AirQualityLevel::Level &level : AirQualityLevel::levels())
        drawn << readingTint(level).rgb();
    // Across the bars, just above the axis, and across the 良 band above the highest bar.
    for (const qreal y : {chart->barRect(0).bottom() - 2, chart->barRect(13).top() - 4}) {
        for (int x = int(chart->barRect(0).left() * scale); x < int(chart->barRect(47).right() * scale);
             ++x) {
            const QRgb pixel = picture.pixel(x, int(y * scale));
            QVERIFY2(
                drawn.contains(pixel), qPrintable(u"(%1, %2): %3"_s.arg(x).arg(y * scale).arg(pixel, 0, 16)));
        }
    }
}

void TestTrendWindow::escapeCloses()
{
    const QPointer<TrendWindow> window = form->showTrend(u"北京"_s);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::keyClick(window, Qt::Key_Escape);
    // Closed and gone: nothing of the trend is kept.
    QTRY_VERIFY(window.isNull());
    QVERIFY(form->isVisible());
}

Q_DECLARE_METATYPE(MeteoServer::Answer)

void TestTrendWindow::failureAfterATrend_data()
{
    QTest::addColumn<MeteoServer::Answer>("answer");
    QTest::addColumn<QString>("said");

    QTest::newRow("no such place") << MeteoServer::Answer::NoSuchPlace << u"Open-Meteo 没有找到“北京”。"_s;
    QTest::newRow("error JSON") << MeteoServer::Answer::ErrorJson
                                << u"Open-Meteo 返回错误 400：Cannot initialize WeatherVariable。"_s;
    QTest::newRow("web page") << MeteoServer::Answer::Html
                              << u"Open-Meteo 的空气质量回答无法读取（不是 JSON）。"_s;
}

void TestTrendWindow::failureAfterATrend()
{
    QFETCH(MeteoServer::Answer, answer);
    QFETCH(QString, said);

    // From the worst state: the window already shows a trend, and a new request fails.
    TrendWindow *window = form->showTrend(u"北京"_s);
    LUMORA_TRY_COMPARE(window->state(), TrendWindow::State::Shown, 5000);
    meteo.set(u"北京"_s, answer);
    QCOMPARE(form->showTrend(u"北京"_s), window);
    QCOMPARE(window->state(), TrendWindow::State::Loading);
    LUMORA_TRY_COMPARE(window->state(), TrendWindow::State::Failed, 5000);
    QCOMPARE(window->caption(), u"北京："_s + said);
    QCOMPARE(window->chart()->accessibleDescription(), u"北京："_s + said);
    // The old bars are gone: nothing is shown that the last answer did not give, and no bands
    // or "现在" line that would pass for a chart of clean air.
    QVERIFY(window->chart()->bars().isEmpty());
    const QImage picture = window->chart()->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    QCOMPARE(colours.size(), 1);
}

void TestTrendWindow::oneWindowPerCity()
{
    TrendWindow *beijing = form->showTrend(u"北京"_s);
    TrendWindow *shanghai = form->showTrend(u"上海"_s);
    QVERIFY(beijing != shanghai);
    // Both answered before counting, so that Beijing's request cannot land in the count below.
    LUMORA_TRY_COMPARE(beijing->state(), TrendWindow::State::Shown, 5000);
    LUMORA_TRY_COMPARE(shanghai->state(), TrendWindow::State::Shown, 5000);
    const qsizetype asked = meteo.requestsFor(u"/v1/air-quality"_s).size();
    // A second request raises the same window and asks afresh: nothing is stored.
    QCOMPARE(form->showTrend(u"上海"_s), shanghai);
    LUMORA_TRY_COMPARE(shanghai->state(), TrendWindow::State::Shown, 5000);
    QCOMPARE(meteo.requestsFor(u"/v1/air-quality"_s).size(), asked + 1);
    QCOMPARE(shanghai->caption(),
        u"上海（Open-Meteo 模型估算）：过去 24 小时最高 50（1级 优），现在 50（1级 优），未来 24 小时最高 50（1级 优）"_s);
    // The two windows do not hide each other: the second a step on (keptOnTheScreen has the steps).
    QVERIFY(beijing->isVisible() && shanghai->isVisible());
    QVERIFY(shanghai->pos() != beijing->pos());
}

void TestTrendWindow::keptOnTheScreen_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("frame"); // the main window's
    QTest::addColumn<int>("open"); // trend windows already open
    QTest::addColumn<QRect>("placed");
    const QSize wanted(646, 300), minimum(400, 200);
    const QRect wide(0, 0, 1920, 1080);
    QTest::newRow("room at the right")
        << wide << QRect(600, 300, 520, 400) << 0 << QRect(1127, 300, 646, 300);
    QTest::newRow("the second, a step on")
        << wide << QRect(600, 300, 520, 400) << 1 << QRect(1151, 324, 646, 300);
    QTest::newRow("room at the left only")
        << wide << QRect(1300, 300, 520, 400) << 0 << QRect(646, 300, 646, 300);
    // A 1280-pixel screen at 2x: 640 points, less than the window would like.
    const QRect narrow(0, 0, 640, 400);
    QTest::newRow("2x on 1280 pixels") << narrow << QRect(60, 0, 520, 380) << 0 << QRect(7, 99, 624, 300);
    QTest::newRow("2x on 1280 pixels, the fourth")
        << narrow << QRect(60, 0, 520, 380) << 3 << QRect(16, 100, 624, 300);
}

void TestTrendWindow::keptOnTheScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, frame);
    QFETCH(int, open);
    QFETCH(QRect, placed);
    const QRect at = TrendWindow::placement(QSize(646, 300), QSize(400, 200), frame, screen, open);
    QCOMPARE(at, placed);
    QVERIFY(screen.contains(at));
}

void TestTrendWindow::fromTheResultsArea()
{
    form->ComboBox_Url->setEditText(u"上海"_s);
    form->Button3->click();
    LUMORA_TRY_VERIFY(!form->Memo1->toPlainText().isEmpty(), 5000);
    // On the reading's line the menu offers the trend, after the edit field's own entries.
    const QRect line = form->Memo1->cursorRect(QTextCursor(form->Memo1->document()->firstBlock()));
    const std::unique_ptr<QMenu> menu(form->resultsMenu(line.center()));
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.size() > 2);
    QCOMPARE(actions.constLast()->text(), u"查看趋势"_s);
    actions.constLast()->trigger();
    const QList<TrendWindow *> windows = form->findChildren<TrendWindow *>();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.constFirst()->city(), u"上海"_s);
    // Below the last line there is no reading, and no trend to offer.
    const std::unique_ptr<QMenu> below(form->resultsMenu(line.center() + QPoint(0, 5 * line.height())));
    QVERIFY(below->actions().constLast()->text() != u"查看趋势"_s);
}

void TestTrendWindow::menuByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestTrendWindow::menuByKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    form->ComboBox_Url->setEditText(u"上海"_s);
    form->Button3->click();
    LUMORA_TRY_VERIFY(!form->Memo1->toPlainText().isEmpty(), 5000);
    form->Memo1->setFocus();
    form->Memo1->moveCursor(QTextCursor::Start);
    if (key == Qt::Key_Menu) {
        // The X11 platform makes the menu key a keyboard context-menu event at the text cursor;
        // the offscreen one has no such key, so the event is sent as X11 would send it.
        const QPoint at = form->Memo1->cursorRect().center();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, form->Memo1->viewport()->mapToGlobal(at));
        QApplication::sendEvent(form->Memo1->viewport(), &menuKey);
    } else {
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    // The menu opens at the text cursor, on the reading's line: it offers the trend.
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(menu->actions().constLast()->text(), u"查看趋势"_s);
    menu->close();
}

LUMORA_GUI_TEST_MAIN(TestTrendWindow)
#include "tst_trend_window.moc"
