// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LinkAddresses.h"
#include "LumoraConfig.h"
#include "PageServer.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QTabBar>
#include <QToolButton>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// What a screen reader finds in the window: the accessibility tree as Qt hands it to the
// platform (AT-SPI on Linux), walked from the window down, on each tab.
class TestAccessibility : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void controls_data();
    void controls();
    void everyVisibleControlNamed();
    void standardsDescribedInWords();
    void hiddenBrowserNotInTree();
    void hiddenControlsNotInTree_data();
    void hiddenControlsNotInTree();
    void keyboardOpensAdvertisement_data();
    void keyboardOpensAdvertisement();
    void focusFrameShown();
    void buttonFocusHasItsOwnMark();
};

namespace {

// Every interface below `root`, depth first, the root included.
QList<QAccessibleInterface *> tree(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> all{root};
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *child = root->child(i))
            all += tree(child);
    return all;
}

QAccessibleInterface *windowInterface(TForm1 *form)
{
    return QAccessible::queryAccessibleInterface(form);
}

// The interface of `object` as found by walking the window's tree; null when the walk does not
// reach it.
QAccessibleInterface *reachable(TForm1 *form, QObject *object)
{
    for (QAccessibleInterface *iface : tree(windowInterface(form)))
        if (iface->object() == object)
            return iface;
    return nullptr;
}

// The name a screen reader announces: the label the object is labelled by (on Linux an editable
// box's own name is its text), else its name.
QString spokenName(QAccessibleInterface *iface)
{
    const auto labels = iface->relations(QAccessible::Label);
    return labels.isEmpty() ? iface->text(QAccessible::Name) : labels.first().first->text(QAccessible::Name);
}

bool hasChinese(const QString &text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; });
}

int tabOf(TForm1 *form, QWidget *widget)
{
    for (int i = 0; i < form->PageControl1->count(); ++i)
        if (form->PageControl1->widget(i)->isAncestorOf(widget))
            return i;
    return -1;
}

} // namespace

void TestAccessibility::controls_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    // A part of the description; empty where the name says it all.
    QTest::addColumn<QString>("described");

    QTest::newRow("window") << u"Form1"_s << QAccessible::Window
                            << u"Lumora"_s + QString::fromUtf16(LumoraConfig::Version) << QString();
    QTest::newRow("退出") << u"Button1"_s << QAccessible::Button << u"退出"_s << u"关闭"_s;
    QTest::newRow("软件更新") << u"Button2"_s << QAccessible::Button << u"软件更新"_s << u"默认浏览器"_s;
    QTest::newRow("status bar") << u"StatusBar1"_s << QAccessible::StatusBar << u"状态栏"_s << QString();
    QTest::newRow("tabs") << u"qt_tabwidget_tabbar"_s << QAccessible::PageTabList << u"空气质量查询"_s
                          << QString();
    QTest::newRow("city label") << u"Label2"_s << QAccessible::StaticText << u"城市名称"_s << QString();
    QTest::newRow("city box") << u"ComboBox_Url"_s << QAccessible::ComboBox << u"城市名称"_s << u"城市"_s;
    QTest::newRow("查询") << u"Button3"_s << QAccessible::Button << u"查询"_s << u"PM2.5"_s;
    QTest::newRow("results") << u"Memo1"_s << QAccessible::EditableText << u"查询结果"_s
                             << u"最近一次查询的结果"_s;
    QTest::newRow("清空") << u"Button4"_s << QAccessible::Button << u"清空"_s << u"清空查询结果"_s;
    QTest::newRow("standards") << u"Image1"_s << QAccessible::Graphic << u"PM2.5 空气质量指数分级标准"_s
                               << u"1级，优"_s;
    QTest::newRow("advertisement") << u"Image2"_s << QAccessible::Link << u"Lumora 空气净化器广告"_s
                                   << u"在默认浏览器中显示制造商网站"_s;
    QTest::newRow("about") << u"Label1"_s << QAccessible::StaticText << u"maker.test"_s << u"制造商网站"_s;
}

void TestAccessibility::controls()
{
    QFETCH(QString, object);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, described);
    QWidget *widget = object == form->objectName() ? form.get() : form->findChild<QWidget *>(object);
    QVERIFY(widget);
    form->PageControl1->setCurrentIndex(qMax(0, tabOf(form.get(), widget)));

    QAccessibleInterface *iface = reachable(form.get(), widget);
    QVERIFY2(iface, "not reachable from the window");
    QCOMPARE(iface->role(), role);
    QCOMPARE(spokenName(iface), name);
    QVERIFY(!iface->state().invisible);
    const QString description = iface->text(QAccessible::Description);
    QVERIFY2(description.contains(described), qPrintable(description));
    if (!described.isEmpty())
        QVERIFY(hasChinese(description));
}

void TestAccessibility::everyVisibleControlNamed()
{
    // Roles a reader announces with a name; containers and scroll bars speak through their role.
    const QList<QAccessible::Role> named = {QAccessible::Button, QAccessible::ComboBox,
        QAccessible::EditableText, QAccessible::Graphic, QAccessible::Link, QAccessible::PageTab,
        QAccessible::PageTabList, QAccessible::StatusBar, QAccessible::CheckBox, QAccessible::RadioButton,
        QAccessible::SpinBox};
    QStringList tabNames;
    for (int tab = 0; tab < form->PageControl1->count(); ++tab) {
        form->PageControl1->setCurrentIndex(tab);
        int controls = 0;
        for (QAccessibleInterface *iface : tree(windowInterface(form.get()))) {
            if (iface->state().invisible || !named.contains(iface->role()))
                continue;
            ++controls;
            const QString name = spokenName(iface);
            QVERIFY2(hasChinese(name),
                qPrintable(u"%1 (role %2) is named '%3'"_s
                               .arg(iface->object() ? iface->object()->objectName() : u"?"_s)
                               .arg(iface->role())
                               .arg(name)));
            if (iface->role() == QAccessible::PageTab && tab == 0)
                tabNames << name;
        }
        // At least the bottom buttons, the status bar, the tab bar and its four tabs.
        QVERIFY(controls >= 8);
    }
    QCOMPARE(tabNames, (QStringList{u"空气质量查询"_s, u"空气质量标准"_s, u"空气净化器"_s, u"关于"_s}));

    // The window's own children: each one's parent is the window, at the index it is listed at.
    QAccessibleInterface *window = windowInterface(form.get());
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        QVERIFY(child);
        QCOMPARE(window->indexOfChild(child), i);
        QCOMPARE(child->parent(), window);
    }
}

void TestAccessibility::standardsDescribedInWords()
{
    // Each row of the table as it is drawn: range, level and advice, read from the picture's source.
    QFile file(u":/standards.svg"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    QMap<int, QMap<double, QString>> rows; // baseline -> x -> text, the table's body only
    QString footnote;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement || svg.name() != u"text")
            continue;
        const double x = svg.attributes().value(u"x"_s).toDouble();
        const double y = svg.attributes().value(u"y"_s).toDouble();
        const QString text = svg.readElementText(QXmlStreamReader::IncludeChildElements);
        if (y > 200)
            footnote = text;
        else if (y > 31)
            rows[qRound(y)][x] = text; // a row's cells sit on nearly the same baseline
    }
    QVERIFY(!svg.hasError());
    QCOMPARE(rows.size(), 6);

    const QString description = form->Image1->accessibleDescription();
    for (const auto &cells : rows) {
        QCOMPARE(cells.size(), 3);
        QString range = cells.first();
        range.replace(u'-', u" 至 "_s);
        if (range.startsWith(u'>'))
            range = range.mid(1) + u" 以上"_s;
        const QString level = QString(cells.values()[1]).replace(u' ', u'，');
        const QString row = u"%1：%2，%3。"_s.arg(range, level, cells.last());
        QVERIFY2(description.contains(row), qPrintable(row));
    }
    QVERIFY(footnote.startsWith(u'*'));
    QVERIFY2(description.contains(footnote.mid(1)), qPrintable(footnote));
}

void TestAccessibility::hiddenBrowserNotInTree()
{
    // After a lookup the engine and its page exist under the hidden browser.
    PageServer server;
    server.serveSearch([](const QString &) {
        return PageServer::html(u"<p>空气质量指数： 61 良</p><p>数据来源：站</p>"_s);
    });
    form->setSearchHost(server.host());
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    LUMORA_TRY_VERIFY(!form->Memo1->toPlainText().isEmpty(), 20000);
    QVERIFY(!form->WebBrowser1->children().isEmpty());

    for (int tab = 0; tab < form->PageControl1->count(); ++tab) {
        form->PageControl1->setCurrentIndex(tab);
        for (QAccessibleInterface *iface : tree(windowInterface(form.get()))) {
            QObject *object = iface->object();
            for (QObject *o = object; o; o = o->parent())
                QVERIFY2(o != form->GroupBox1, qPrintable(object->objectName()));
        }
    }
    // Asked about directly, the window still does not count it among its children.
    QCOMPARE(
        windowInterface(form.get())->indexOfChild(QAccessible::queryAccessibleInterface(form->GroupBox1)),
        -1);
}

void TestAccessibility::hiddenControlsNotInTree_data()
{
    QTest::addColumn<int>("tabsWide");
    // As laid out, the tab bar's scroll buttons are hidden; in a tab bar too narrow for its
    // tabs they show, but the tabs list every page, so they say nothing a tab does not.
    QTest::newRow("as laid out") << 0;
    QTest::newRow("tab bar too narrow") << 60;
}

void TestAccessibility::hiddenControlsNotInTree()
{
    QFETCH(int, tabsWide);
    QTabBar *bar = form->PageControl1->tabBar();
    if (tabsWide) {
        bar->setUsesScrollButtons(true);
        bar->setFixedWidth(tabsWide);
    }
    const QList<QToolButton *> scrollButtons = bar->findChildren<QToolButton *>();
    QCOMPARE(scrollButtons.size(), 2);
    QVERIFY(form->Edit_SoftVer->isHidden());
    for (int tab = 0; tab < form->PageControl1->count(); ++tab) {
        form->PageControl1->setCurrentIndex(tab);
        QVERIFY(!reachable(form.get(), form->Edit_SoftVer));
        for (QToolButton *button : scrollButtons)
            QVERIFY2(!reachable(form.get(), button), qPrintable(button->objectName()));
    }
    QCOMPARE(
        windowInterface(form.get())->indexOfChild(QAccessible::queryAccessibleInterface(form->Edit_SoftVer)),
        -1);

    // The tab bar's children are the four page tabs, and a screen reader's press brings one to the front.
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(tabs->childCount(), form->PageControl1->count());
    for (int i = 0; i < tabs->childCount(); ++i) {
        QAccessibleInterface *tab = tabs->child(i);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), bar->tabText(i));
        QCOMPARE(tabs->indexOfChild(tab), i);
        QCOMPARE(tab->parent(), tabs);
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(bar->currentIndex(), i);
        QVERIFY(tab->state().selected);
        QCOMPARE(tabs->text(QAccessible::Name), bar->tabText(i));
    }
}

void TestAccessibility::keyboardOpensAdvertisement_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestAccessibility::keyboardOpensAdvertisement()
{
    QFETCH(int, key);
    const QUrl advertisement = LinkAddresses::advertisement(u"maker.test"_s);
    // A city typed first makes 查询 the button Enter presses; Enter on the picture is still the picture's.
    QTest::keyClicks(form->ComboBox_Url, u"x"_s);
    QVERIFY(form->Button3->isDefault());

    // From the start, by keyboard only: Tab to the tabs, arrows to 空气净化器, Tab to the picture.
    form->Button1->setFocus();
    LUMORA_TRY_VERIFY(form->Button1->hasFocus(), 5000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->PageControl1->tabBar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Image2);
    QVERIFY(reachable(form.get(), form->Image2)->state().focused);

    QTest::keyClick(form->Image2, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(opened, QList<QUrl>{advertisement});
    QVERIFY(!form->WebBrowser1->isBusy()); // no lookup
    // A key held down opens it once.
    QTest::simulateEvent(form->Image2, true, key, {}, QString(), true);
    QCOMPARE(opened.size(), 1);

    // A screen reader's "press" does what a click does.
    QAccessibleActionInterface *actions = reachable(form.get(), form->Image2)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened, (QList<QUrl>{advertisement, advertisement}));

    // Tab goes on from the picture to 退出: the standards picture and the hidden controls are not stops.
    QTest::keyClick(form->Image2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    QVERIFY(!(form->Image1->focusPolicy() & Qt::TabFocus));
    QAccessibleActionInterface *pictureActions = reachable(form.get(), form->Image1)->actionInterface();
    QVERIFY(!pictureActions ||
        !pictureActions->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

void TestAccessibility::focusFrameShown()
{
    form->PageControl1->setCurrentWidget(form->TabSheet4);
    const QImage plain = form->Image2->grab().toImage();
    form->Image2->setFocus(Qt::TabFocusReason);
    LUMORA_TRY_VERIFY(form->Image2->hasFocus(), 5000);
    const QImage focused = form->Image2->grab().toImage();
    QCOMPARE(focused.size(), plain.size());

    // A frame all round the edge in the highlight colour; the picture inside is untouched.
    const QColor highlight = form->Image2->palette().color(QPalette::Highlight);
    const int w = focused.width(), h = focused.height();
    for (const QPoint p : {QPoint(1, h / 2), QPoint(w - 2, h / 2), QPoint(w / 2, 1), QPoint(w / 2, h - 2)}) {
        QCOMPARE(focused.pixelColor(p), highlight);
        QVERIFY(plain.pixelColor(p) != highlight);
    }
    QCOMPARE(focused.copy(4, 4, w - 8, h - 8), plain.copy(4, 4, w - 8, h - 8));

    form->Button1->setFocus(Qt::TabFocusReason);
    LUMORA_TRY_VERIFY(!form->Image2->hasFocus(), 5000);
    QCOMPARE(form->Image2->grab().toImage(), plain);
}

void TestAccessibility::buttonFocusHasItsOwnMark()
{
    // 查询 as the default button (a key was typed), the focus elsewhere; then the focus on it.
    form->ComboBox_Url->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->ComboBox_Url, "x");
    QVERIFY(form->Button3->isDefault());
    form->Button4->setFocus(Qt::TabFocusReason);
    LUMORA_TRY_VERIFY(form->Button4->hasFocus(), 5000);
    const QImage defaultOnly = form->Button3->grab().toImage();
    const QImage plainButton = form->Button1->grab().toImage();
    form->Button3->setFocus(Qt::TabFocusReason);
    LUMORA_TRY_VERIFY(form->Button3->hasFocus(), 5000);
    const QImage defaultFocused = form->Button3->grab().toImage();
    form->Button1->setFocus(Qt::TabFocusReason);
    LUMORA_TRY_VERIFY(form->Button1->hasFocus(), 5000);
    const QImage focused = form->Button1->grab().toImage();

    // The focus shows on the default button too, and a focused button does not take the blue
    // frame that marks the default one: its edge keeps the plain button's colour.
    QVERIFY(defaultFocused != defaultOnly);
    QVERIFY(focused != plainButton);
    const QPoint edge(focused.width() / 2, 0);
    QCOMPARE(focused.pixelColor(edge), plainButton.pixelColor(edge));
}

LUMORA_GUI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
