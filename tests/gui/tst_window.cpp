// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LumoraConfig.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>

using namespace Qt::StringLiterals;

class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstShow();
    void everythingShownWhole_data();
    void everythingShownWhole();
    void fixedSizeAndCentred();
    void hiddenControlsNeverSeen();
    void chineseTextHasGlyphs();
    void tabsDrawnAsButtons_data();
    void tabsDrawnAsButtons();
    void firstKeyCloses_data();
    void firstKeyCloses();
    void exitAndCloseBoxEndTheProgram();
    void escapedErrorShowsBoxAndGoesOn();
};

void TestWindow::firstShow()
{
    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), u"Lumora"_s + QString::fromUtf16(LumoraConfig::Version));
    QCOMPARE(ProductCode, u"pm2.5"_s);
    QCOMPARE(applicationTitle(), u"Ventaro"_s);

    QStringList tabs;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        tabs << form.PageControl1->tabText(i);
    QCOMPARE(tabs, (QStringList{u"空气质量查询"_s, u"空气质量标准"_s, u"空气净化器"_s, u"关于"_s}));
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);

    QCOMPARE(form.ComboBox_Url->currentText(), u"北京"_s);
    QStringList cities;
    for (int i = 0; i < form.ComboBox_Url->count(); ++i)
        cities << form.ComboBox_Url->itemText(i);
    QCOMPARE(cities,
        (QStringList{u"北京"_s, u"上海"_s, u"广州"_s, u"深圳"_s, u"杭州"_s, u"天津"_s, u"成都"_s, u"南京"_s,
            u"西安"_s, u"武汉"_s}));
    QVERIFY(form.ComboBox_Url->isEditable());
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QVERIFY(form.StatusBar1->currentMessage().isEmpty());
    QVERIFY(!form.Button3->isDefault());
    QCOMPARE(form.Button3->text(), u"查询"_s);
    QCOMPARE(form.Button4->text(), u"清空"_s);
    QCOMPARE(form.Button1->text(), u"退出"_s);
    QCOMPARE(form.Button2->text(), u"软件更新"_s);
    QCOMPARE(form.Label2->text(), u"城市名称"_s);
    QCOMPARE(form.Edit_SoftVer->text(), QString::fromUtf16(LumoraConfig::Version));

    // Keyboard order: 退出 first, then 软件更新, the tabs, and the lookup controls.
    QTRY_COMPARE(QApplication::focusWidget(), form.Button1);
    QList<QWidget *> chain;
    for (QWidget *w = form.Button1->nextInFocusChain(); w != form.Button1 && chain.size() < 50;
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&form) && !w->focusProxy())
            chain << w;
    const int b2 = chain.indexOf(form.Button2), tabs1 = chain.indexOf(form.PageControl1->tabBar()),
              city = chain.indexOf(form.ComboBox_Url), b3 = chain.indexOf(form.Button3),
              memo = chain.indexOf(form.Memo1), b4 = chain.indexOf(form.Button4);
    QVERIFY(b2 >= 0 && b2 < tabs1 && tabs1 < city && city < b3 && b3 < memo && memo < b4);
}

// Where a widget is, in the window's coordinates.
static QRect inWindow(const QWidget *window, const QWidget *widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of a widget that the widgets holding it leave to be seen.
static QRect shownPart(const QWidget *window, const QWidget *widget)
{
    QRect shown = inWindow(window, widget) & window->rect();
    for (const QWidget *holder = widget->parentWidget(); holder && holder != window;
         holder = holder->parentWidget())
        shown &= inWindow(window, holder);
    return shown;
}

void TestWindow::everythingShownWhole_data()
{
    // Each tab, with what the user sees on it besides the tabs, the two buttons below them and
    // the status bar.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("controls");
    QTest::newRow("空气质量查询") << 0
                                  << QStringList{u"Label2"_s, u"ComboBox_Url"_s, u"Button3"_s, u"Button4"_s,
                                         u"Memo1"_s};
    QTest::newRow("空气质量标准") << 1 << QStringList{u"Image1"_s};
    QTest::newRow("空气净化器") << 2 << QStringList{u"Image2"_s};
    QTest::newRow("关于") << 3 << QStringList{u"Label1"_s, u"LabelOpenMeteo"_s, u"LabelStations"_s};
}

void TestWindow::everythingShownWhole()
{
    QFETCH(int, tab);
    QFETCH(QStringList, controls);
    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A page that comes to the front is laid out as it is shown.
    form.PageControl1->setCurrentIndex(tab);

    QTabBar *tabs = form.PageControl1->tabBar();
    QList<QWidget *> seen{tabs, form.Button2, form.Button1, form.StatusBar1};
    for (const QString &name : std::as_const(controls)) {
        auto *w = form.findChild<QWidget *>(name);
        QVERIFY(w);
        seen << w;
    }
    for (qsizetype i = 0; i < seen.size(); ++i) {
        const QWidget *w = seen.at(i);
        const QString name = w->objectName();
        // Shown whole: not cut off by the window or by what holds it, clear of every other
        // control, its text not cut off either.
        QVERIFY2(w->isVisible(), qPrintable(name));
        const QRect r = inWindow(&form, w);
        QVERIFY2(shownPart(&form, w) == r, qPrintable(name));
        for (qsizetype j = i + 1; j < seen.size(); ++j)
            QVERIFY2(!r.intersects(inWindow(&form, seen.at(j))),
                qPrintable(name + u" overlaps "_s + seen.at(j)->objectName()));
        QString text;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            text = button->text();
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            text = label->text();
        // A passage of rich text wraps: all its lines fit in its height.
        if (const auto *label = qobject_cast<const QLabel *>(w);
            label && label->textFormat() == Qt::RichText) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(text));
            continue;
        }
        QVERIFY2(w->fontMetrics().horizontalAdvance(text) <= w->contentsRect().width(), qPrintable(text));
    }
    // All four tabs fit beside each other, each with its whole title.
    for (int i = 0; i < tabs->count(); ++i) {
        QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
        QVERIFY(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) <= tabs->tabRect(i).width());
    }
    // The status bar runs along the whole bottom edge.
    QCOMPARE(inWindow(&form, form.StatusBar1).bottom(), form.rect().bottom());
    QCOMPARE(form.StatusBar1->width(), form.width());
}

void TestWindow::fixedSizeAndCentred()
{
    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(390, 354));
    QCOMPARE(form.minimumSize(), QSize(390, 354));
    QCOMPARE(form.maximumSize(), QSize(390, 354));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    form.resize(600, 500);
    QCOMPARE(form.size(), QSize(390, 354));
    const QRect screen = form.screen()->availableGeometry();
    // Within the few pixels of a window frame the platform adds.
    QVERIFY(qAbs(form.geometry().center().x() - screen.center().x()) <= 4);
    QVERIFY(qAbs(form.geometry().center().y() - screen.center().y()) <= 4);
}

void TestWindow::hiddenControlsNeverSeen()
{
    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
        form.PageControl1->setCurrentIndex(tab);
        QVERIFY(!form.Edit_SoftVer->isVisible());
        QVERIFY(form.GroupBox1->visibleRegion().isEmpty());
        QVERIFY(form.WebBrowser1->visibleRegion().isEmpty());
    }
    QCOMPARE(visibleTopLevelWindows(), 1);
}

void TestWindow::chineseTextHasGlyphs()
{
    // The design font exists only on Windows; its stand-in must hold Chinese glyphs.
    TForm1 form(testEngine());
    for (const QWidget *w : {static_cast<QWidget *>(form.Button1), static_cast<QWidget *>(form.Memo1)}) {
        const QFontMetrics metrics(w->font());
        for (QChar c : u"查询空气质量指数退出"_s)
            QVERIFY2(metrics.inFont(c), qPrintable(QFontInfo(w->font()).family()));
    }
    QCOMPARE(QFontInfo(form.Memo1->font()).pixelSize(), 16);
    QCOMPARE(QFontInfo(form.Button1->font()).pixelSize(), 13);
}

void TestWindow::tabsDrawnAsButtons_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("pointedAt");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("ground"); // invalid: the resting tab's light grey gradient
    QTest::addColumn<QColor>("border");
    QTest::newRow("in front") << 0 << false << false << QColor(0xd6, 0xd6, 0xd6) << QColor(0x8a, 0x8a, 0x8a);
    QTest::newRow("in front, tab bar focused")
        << 0 << false << true << QColor(0xd6, 0xd6, 0xd6) << QColor(0x00, 0x78, 0xd7);
    QTest::newRow("behind") << 1 << false << false << QColor() << QColor(0xad, 0xad, 0xad);
    QTest::newRow("under the pointer")
        << 2 << true << false << QColor(0xe5, 0xf1, 0xfb) << QColor(0x00, 0x78, 0xd7);
}

void TestWindow::tabsDrawnAsButtons()
{
    QFETCH(int, tab);
    QFETCH(bool, pointedAt);
    QFETCH(bool, focused);
    QFETCH(QColor, ground);
    QFETCH(QColor, border);
    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTabBar *tabs = form.PageControl1->tabBar();
    // Each tab is a box with a 3 px margin to its right and below, 2 px above.
    const QRect box = tabs->tabRect(tab).adjusted(0, 2, -3, -3);
    if (pointedAt)
        QTest::mouseMove(tabs, box.center());
    if (focused)
        tabs->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(tabs->hasFocus(), focused);
    // Sampled once the tab bar has been drawn again.
    const auto pixel = [&](int x, int y) { return QColor(tabs->grab().toImage().pixel(x, y)); };
    const int middle = box.center().y();
    QTRY_COMPARE(pixel(box.left(), middle), border);
    const QColor inside = pixel(box.left() + 4, middle);
    if (ground.isValid()) {
        QCOMPARE(inside, ground);
    } else {
        QCOMPARE(inside.red(), inside.blue());
        QVERIFY(pixel(box.left() + 4, box.top() + 2).lightness() >
            pixel(box.left() + 4, box.bottom() - 2).lightness());
    }
    // The pages' frame is one grey line along the top, just below the tabs.
    const QImage window = form.grab().toImage();
    const QPoint onLine = form.PageControl1->mapTo(&form, QPoint(tabs->width() + 20, tabs->height() - 1));
    QCOMPARE(QColor(window.pixel(onLine)), QColor(0xc8, 0xc8, 0xc8));
}

void TestWindow::firstKeyCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestWindow::firstKeyCloses()
{
    QFETCH(int, key);
    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), form.Button1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!form.isVisible());
}

struct CloseCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Close;
        return false;
    }
};

void TestWindow::exitAndCloseBoxEndTheProgram()
{
    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Closing the one window is what ends the event loop (quitOnLastWindowClosed).
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    CloseCounter closes;
    form.installEventFilter(&closes);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(closes.count, 1);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.close()); // the close box
    QCOMPARE(closes.count, 2);
}

class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("page went away");
        return QObject::event(e);
    }
};

void TestWindow::escapedErrorShowsBoxAndGoesOn()
{
    ModalBoxWatcher watcher;
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(watcher.boxes.size(), 1);
    QCOMPARE(watcher.boxes[0].caption, u"Ventaro"_s);
    QCOMPARE(watcher.boxes[0].text, u"page went away"_s);
    // The event loop carries on with the next event.
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    QTRY_VERIFY(later);
}

LUMORA_GUI_TEST_MAIN(TestWindow)
#include "tst_window.moc"
