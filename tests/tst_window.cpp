/*
 * Checks the main window as it stands on screen: its first contents, the place of its controls,
 * its fixed size, its fonts, the keyboard focus and how it closes. Tests that need a window build
 * their own TForm1 on the stack, so no state passes from one to the next. Those that show it first
 * wait until it is exposed or active, because layout and focus settle only then. The last test has
 * no window of its own: it posts an event whose handler throws, and expects a message box and a
 * running event loop.
 */
#include "GuiTestHelpers.h"
#include "Unit1.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QStatusBar>

class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstShow();
    void geometry_data();
    void geometry();
    void fixedSizeAndCentred();
    void hiddenControlsNeverSeen();
    void chineseTextHasGlyphs();
    void firstKeyCloses_data();
    void firstKeyCloses();
    void exitAndCloseBoxEndTheProgram();
    void escapedErrorShowsBoxAndGoesOn();
};

// Pins down what the user meets before touching anything. The lookup button is not yet the
// default, so an Enter at this point goes to the focused 退出.
void TestWindow::firstShow()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.windowTitle(), u"Lumora1.01.20141102"_qs);
    QCOMPARE(ProductCode, u"pm2.5"_qs);
    QCOMPARE(applicationTitle(), u"Ventaro"_qs);

    QStringList tabs;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        tabs << form.PageControl1->tabText(i);
    QCOMPARE(tabs, (QStringList{u"空气质量查询"_qs, u"空气质量标准"_qs, u"空气净化器"_qs, u"关于"_qs}));
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheet1);

    QCOMPARE(form.ComboBox_Url->currentText(), u"北京"_qs);
    QStringList cities;
    for (int i = 0; i < form.ComboBox_Url->count(); ++i)
        cities << form.ComboBox_Url->itemText(i);
    QCOMPARE(cities,
        (QStringList{u"北京"_qs, u"上海"_qs, u"广州"_qs, u"深圳"_qs, u"杭州"_qs, u"天津"_qs, u"成都"_qs,
            u"南京"_qs, u"西安"_qs, u"武汉"_qs}));
    QVERIFY(form.ComboBox_Url->isEditable());
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QVERIFY(form.StatusBar1->currentMessage().isEmpty());
    QVERIFY(!form.Button3->isDefault());
    QCOMPARE(form.Button3->text(), u"查询"_qs);
    QCOMPARE(form.Button4->text(), u"清空"_qs);
    QCOMPARE(form.Button1->text(), u"退出"_qs);
    QCOMPARE(form.Button2->text(), u"软件更新"_qs);
    QCOMPARE(form.Label2->text(), u"城市名称"_qs);
    QCOMPARE(form.Edit_SoftVer->text(), u"1.01.20141102"_qs);

    // Keyboard order: 退出 first, then 软件更新, the tabs, and the lookup controls.
    QTRY_COMPARE(QApplication::focusWidget(), form.Button1);
    // Collects what the Tab key reaches after 退出, in order. Hidden widgets, those that do not take
    // Tab and those that pass their focus to a proxy are left out.
    QList<QWidget *> chain;
    // The focus chain is a ring, so the walk ends when it comes back to Button1.
    for (QWidget *w = form.Button1->nextInFocusChain(); w != form.Button1 && chain.size() < 50;
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&form) && !w->focusProxy())
            chain << w;
    // indexOf() gives -1 for a widget that is not in the chain.
    const int b2 = chain.indexOf(form.Button2), tabs1 = chain.indexOf(form.PageControl1->tabBar()),
              city = chain.indexOf(form.ComboBox_Url), b3 = chain.indexOf(form.Button3),
              memo = chain.indexOf(form.Memo1), b4 = chain.indexOf(form.Button4);
    // The chain of comparisons also catches a missing widget: if city were -1, tabs1 < city would
    // fail.
    QVERIFY(b2 >= 0 && b2 < tabs1 && tabs1 < city && city < b3 && b3 < memo && memo < b4);
}

// Positions are relative to the parent widget, not to the window.
void TestWindow::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // 335 + 19 = 354, so the status bar ends at the lower edge of the window.
    QTest::newRow("StatusBar1") << u"StatusBar1"_qs << QRect(0, 335, 390, 19);
    QTest::newRow("Button1") << u"Button1"_qs << QRect(294, 303, 75, 25);
    QTest::newRow("Button2") << u"Button2"_qs << QRect(213, 303, 75, 25);
    QTest::newRow("PageControl1") << u"PageControl1"_qs << QRect(0, 0, 390, 297);
    QTest::newRow("GroupBox2") << u"GroupBox2"_qs << QRect(0, 0, 382, 249);
    QTest::newRow("Label2") << u"Label2"_qs << QRect(16, 21, 52, 19);
    QTest::newRow("ComboBox_Url") << u"ComboBox_Url"_qs << QRect(74, 18, 147, 27);
    QTest::newRow("Button3") << u"Button3"_qs << QRect(242, 19, 58, 25);
    QTest::newRow("Memo1") << u"Memo1"_qs << QRect(7, 51, 362, 191);
    QTest::newRow("Button4") << u"Button4"_qs << QRect(306, 19, 59, 25);
    QTest::newRow("Image2") << u"Image2"_qs << QRect(57, 15, 265, 237);
    QTest::newRow("Label1") << u"Label1"_qs << QRect(139, 104, 95, 19);
    QTest::newRow("Edit_SoftVer") << u"Edit_SoftVer"_qs << QRect(70, 299, 121, 27);
    // Starts at (442, 392), beyond the 390 by 354 window, so nothing of this box can be seen
    // although it is not hidden.
    QTest::newRow("GroupBox1") << u"GroupBox1"_qs << QRect(442, 392, 334, 225);
    QTest::newRow("WebBrowser1") << u"WebBrowser1"_qs << QRect(9, 32, 300, 150);
}

void TestWindow::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    TForm1 form;
    form.setSiteHost(u"a.test"_qs); // the about label widens for a long host
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Looks the control up by object name, so the names in the table must equal the object names.
    const auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
}

void TestWindow::fixedSizeAndCentred()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(390, 354));
    QCOMPARE(form.minimumSize(), QSize(390, 354));
    QCOMPARE(form.maximumSize(), QSize(390, 354));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The minimum and maximum sizes are equal, so Qt clamps this request back to 390 by 354.
    form.resize(600, 500);
    QCOMPARE(form.size(), QSize(390, 354));
    // The available area leaves out task bars and panels, so the centre may differ from that of
    // the whole screen.
    const QRect screen = form.screen()->availableGeometry();
    // Within the few pixels of a window frame the platform adds.
    QVERIFY(qAbs(form.geometry().center().x() - screen.center().x()) <= 4);
    QVERIFY(qAbs(form.geometry().center().y() - screen.center().y()) <= 4);
}

void TestWindow::hiddenControlsNeverSeen()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A control on a tab page can show only while its page is in front, so the tabs are brought
    // forward in turn.
    for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
        form.PageControl1->setCurrentIndex(tab);
        QVERIFY(!form.Edit_SoftVer->isVisible());
        // isVisible() would be true for a shown widget outside its parent's area. An empty visible
        // region says that no pixel of it appears.
        QVERIFY(form.GroupBox1->visibleRegion().isEmpty());
        QVERIFY(form.WebBrowser1->visibleRegion().isEmpty());
    }
    QCOMPARE(visibleTopLevelWindows(), 1);
}

void TestWindow::chineseTextHasGlyphs()
{
    // The design font exists only on Windows; its stand-in must hold Chinese glyphs.
    TForm1 form;
    // The casts give the list one element type. The two widgets use different font sizes, checked
    // below.
    for (const QWidget *w : {static_cast<QWidget *>(form.Button1), static_cast<QWidget *>(form.Memo1)}) {
        // The window is never shown here; the fonts can be read as soon as the form is built.
        const QFontMetrics metrics(w->font());
        for (QChar c : u"查询空气质量指数退出"_qs)
            QVERIFY2(metrics.inFont(c), qPrintable(QFontInfo(w->font()).family()));
    }
    // QFontInfo tells the size of the font really in use, not the one asked for.
    QCOMPARE(QFontInfo(form.Memo1->font()).pixelSize(), 16);
    QCOMPARE(QFontInfo(form.Button1->font()).pixelSize(), 13);
}

void TestWindow::firstKeyCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// 退出 has the focus at the start, so both keys press it. The test waits for that focus first, or
// the key could go to another control.
void TestWindow::firstKeyCloses()
{
    QFETCH(int, key);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), form.Button1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!form.isVisible());
}

// Counts close events without getting in their way.
struct CloseCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The comparison adds 1 for a close event and 0 for others.
        count += e->type() == QEvent::Close;
        // Returning false lets the event go on to the window, which would otherwise stay open.
        return false;
    }
};

void TestWindow::exitAndCloseBoxEndTheProgram()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Closing the one window is what ends the event loop (quitOnLastWindowClosed).
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    // Declared after the form and so destroyed before it; Qt drops an event filter when the filter
    // object goes away.
    CloseCounter closes;
    form.installEventFilter(&closes);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(closes.count, 1);

    // The same form is shown again, so the count going from 1 to 2 proves that either way of
    // closing sends exactly one close event.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.close()); // the close box
    QCOMPARE(closes.count, 2);
}

// Throws out of an event handler, but only for the User event. Other events take the normal path.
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
    // Must exist before the event loop runs, since the box opens while the loop delivers the
    // event.
    ModalBoxWatcher watcher;
    Thrower thrower;
    // The event is only queued here, and Qt takes ownership of it. It is delivered during the wait
    // below, so the exception starts inside the event loop and not in this function.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(watcher.boxes.size(), 1);
    QCOMPARE(watcher.boxes[0].caption, u"Ventaro"_qs);
    QCOMPARE(watcher.boxes[0].text, u"page went away"_qs);
    // The event loop carries on with the next event.
    bool later = false;
    // A zero timer fires on a later pass of the event loop, so the flag is set only if the loop
    // survived the exception.
    QTimer::singleShot(0, [&] { later = true; });
    QTRY_VERIFY(later);
}

LUMORA_GUI_TEST_MAIN(TestWindow)
#include "tst_window.moc"
