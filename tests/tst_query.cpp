// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "PageServer.h"
#include "ShellOpen.h"
#include "Unit1.h"

#include <QInputMethodEvent>
#include <QLineEdit>

// Issuing a lookup: what the window sends to a real server, and the small rules of the city
// box, the Enter key and the 清空 button.
class TestQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so typed text, the default button and the
    // request list start afresh.
    void init();
    void cleanup();
    void sendsSearchForCity_data();
    void sendsSearchForCity();
    void emptyCityIsRefused_data();
    void emptyCityIsRefused();
    void enterBeforeAnyTyping();
    void enterAfterTyping_data();
    void enterAfterTyping();
    void inputMethodAndPasteCountAsTyping();
    void doubleClickEmptiesCityBox();
    void clearEmptiesResults();

private:
    // True once Button3Click has run: it empties the results area before anything else.
    bool queryIssued() const { return form->Memo1->toPlainText().isEmpty(); }
    // Must come before the click or key under test. The results area starts out empty, and
    // queryIssued() would then be true without a lookup.
    void markResults() { form->Memo1->setPlainText(u"earlier"_qs); }

    // Both objects are made in init() and deleted in cleanup().
    PageServer *server = nullptr;
    TForm1 *form = nullptr;
};

void TestQuery::init()
{
    // The server comes first because the form needs its host. The reply set here is a page without
    // a reading, for tests that do not look at results.
    server = new PageServer;
    server->serveSearch([](const QString &) { return PageServer::html(u"无结果"_qs); });
    form = new TForm1;
    form->setSearchHost(server->host());
    form->show();
    // The tests send keys and move the focus, which needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void TestQuery::cleanup()
{
    // The window goes before the server that its lookups talk to.
    delete form;
    delete server;
}

void TestQuery::sendsSearchForCity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("city"); // what is searched for and names the line
    QTest::newRow("preset city") << u"北京"_qs << u"北京"_qs;
    // These characters have a meaning in an address or a form, so they must arrive as part of the
    // one value.
    QTest::newRow("address characters") << u"a&b#c%d+e=f g"_qs << u"a&b#c%d+e=f g"_qs;
    QTest::newRow("spaces around") << u"  北京 "_qs << u"北京"_qs;
    // A run of white space becomes one space and the ends are trimmed, which leaves 上海 浦东 新区.
    QTest::newRow("pasted with line breaks and tabs")
        << u"\t上海\n浦东 \r\n新区\n"_qs << u"上海 浦东 新区"_qs;
    QTest::newRow("runs of spaces inside") << u"New   \t York"_qs << u"New York"_qs;
    // U+3000 counts as white space too: the outer one goes and the pair inside becomes one plain
    // space.
    QTest::newRow("ideographic spaces") << u"\u3000广州\u3000\u3000天河"_qs << u"广州 天河"_qs;
}

void TestQuery::sendsSearchForCity()
{
    QFETCH(QString, typed);
    QFETCH(QString, city);
    // Replaces the reply from init() with a page that holds both the reading and the source label.
    server->serveSearch([](const QString &) {
        return PageServer::html(u"<p>空气质量指数： 61 良</p><p>数据来源：站</p>"_qs);
    });
    form->ComboBox_Url->setEditText(typed);
    markResults();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QVERIFY(queryIssued());
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_qs).size(), 1, 20000);
    const PageServer::Request request = server->requestsFor(u"/s"_qs).first();
    // An unescaped "&" in the city would split the query into more items.
    QCOMPARE(request.query.queryItems().size(), 1);
    QCOMPARE(request.value(u"wd"_qs), city + u"空气质量指数"_qs);
    // One reading, one line, named after the city searched for; the box keeps what was typed.
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), city + u"空气质量指数： 61 良"_qs, 20000);
    QCOMPARE(form->Memo1->document()->blockCount(), 1);
    QCOMPARE(form->ComboBox_Url->currentText(), typed);
}

void TestQuery::emptyCityIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("only spaces") << u"   "_qs;
    QTest::newRow("only line breaks and tabs") << u"\n\t \r\n"_qs;
}

void TestQuery::emptyCityIsRefused()
{
    QFETCH(QString, typed);
    // Set up before the click. The boxes are compared right after it without waiting, so the
    // message must have come and gone while the click was handled.
    ModalBoxWatcher watcher;
    form->ComboBox_Url->setEditText(typed);
    markResults();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(watcher.boxes.size(), 1);
    QCOMPARE(watcher.boxes[0].caption, u"Ventaro"_qs);
    QCOMPARE(watcher.boxes[0].text, u"请输入城市名称."_qs);
    // A refusal leaves everything as it was: the old results, the typed text and an idle browser.
    QCOMPARE(form->Memo1->toPlainText(), u"earlier"_qs);
    QCOMPARE(form->ComboBox_Url->currentText(), typed);
    QVERIFY(!form->WebBrowser1->isBusy());
}

// Shows the order of things inside one key press: Enter is handled while 查询 is not yet the default
// button, and only afterwards does the button become the default.
void TestQuery::enterBeforeAnyTyping()
{
    markResults();
    form->ComboBox_Url->setFocus();
    QTest::keyClick(form->ComboBox_Url, Qt::Key_Return);
    QVERIFY(!queryIssued());
    // Has to stand before the wait below, during which the button does become the default.
    QVERIFY(!form->Button3->isDefault());
    // Enter itself was a key typed into the box: from now on it is the one that counts.
    LUMORA_TRY_VERIFY(form->Button3->isDefault(), 20000);
    // The list keeps its ten cities; Enter does not add the current text to it.
    QCOMPARE(form->ComboBox_Url->count(), 10);
}

// The focus column holds object names, except that PageControl1 stands for its tab bar. Modifiers
// are stored as int and turned back into flags in the test.
void TestQuery::enterAfterTyping_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("issued");
    QTest::newRow("in the city box") << u"ComboBox_Url"_qs << int(Qt::NoModifier) << 0 << true;
    QTest::newRow("keypad Enter") << u"ComboBox_Url"_qs << int(Qt::KeypadModifier) << 0 << true;
    QTest::newRow("on the tab bar") << u"PageControl1"_qs << int(Qt::NoModifier) << 0 << true;
    QTest::newRow("with Shift") << u"ComboBox_Url"_qs << int(Qt::ShiftModifier) << 0 << false;
    QTest::newRow("with Ctrl") << u"ComboBox_Url"_qs << int(Qt::ControlModifier) << 0 << false;
    QTest::newRow("with Alt") << u"ComboBox_Url"_qs << int(Qt::AltModifier) << 0 << false;
    QTest::newRow("in the results area") << u"Memo1"_qs << int(Qt::NoModifier) << 0 << false;
    // Index 3 brings the fourth tab to the front, so the lookup controls are out of sight and
    // Enter must not start a lookup.
    QTest::newRow("another tab in front") << u"PageControl1"_qs << int(Qt::NoModifier) << 3 << false;
    QTest::newRow("on 软件更新") << u"Button2"_qs << int(Qt::NoModifier) << 0 << false;
}

void TestQuery::enterAfterTyping()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(int, tab);
    QFETCH(bool, issued);

    QStringList opened;
    setShellOpenHandler([&](const QUrl &url) { opened << url.toString(); });
    form->ComboBox_Url->setFocus();
    // One typed letter makes 查询 the default button, which the rows depend on. It is added after
    // the preset city, giving 北京x.
    QTest::keyClicks(form->ComboBox_Url, "x");
    QVERIFY(form->Button3->isDefault());
    QCOMPARE(form->ComboBox_Url->currentText(), u"北京x"_qs);

    // The tab is changed before the focus is set, because changing pages can move the focus.
    form->PageControl1->setCurrentIndex(tab);
    QWidget *target =
        focus == u"PageControl1"_qs ? form->PageControl1->tabBar() : form->findChild<QWidget *>(focus);
    target->setFocus();
    // A target that passes its focus on to a proxy is accepted as it is.
    LUMORA_TRY_VERIFY(target->hasFocus() || target->focusProxy(), 20000);
    markResults();
    // The key goes to the widget that really has the focus, which need not be the target itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    // Checked without a wait: a lookup empties the results area while the key press is still being
    // handled.
    QCOMPARE(queryIssued(), issued);
    if (focus == u"Button2"_qs) // a focused push button takes Enter itself
        QCOMPARE(opened.size(), 1);
    setShellOpenHandler({});
    if (issued) {
        LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_qs).size(), 1, 20000);
        QCOMPARE(server->requestsFor(u"/s"_qs).first().value(u"wd"_qs), u"北京x空气质量指数"_qs);
    }
}

void TestQuery::inputMethodAndPasteCountAsTyping()
{
    form->ComboBox_Url->setFocus();
    // Text from an input method arrives as a commit event with no key press, and must still make
    // 查询 the default.
    QInputMethodEvent commit;
    commit.setCommitString(u"成都"_qs);
    QApplication::sendEvent(form->ComboBox_Url, &commit);
    QVERIFY(form->Button3->isDefault());
    QCOMPARE(form->ComboBox_Url->currentText(), u"北京成都"_qs);

    // A second window is needed because the button of the first one is already the default.
    TForm1 other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.ComboBox_Url->setFocus();
    // The pasted text is not compared, since it depends on the clipboard; the shortcut alone has
    // to count.
    QTest::keyClick(other.ComboBox_Url, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(other.Button3->isDefault());
}

void TestQuery::doubleClickEmptiesCityBox()
{
    QLineEdit *edit = form->ComboBox_Url->lineEdit();
    // The click goes to the inner line edit, which covers the text part of the box. It clears the
    // text and the list of cities together.
    QTest::mouseDClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QCOMPARE(form->ComboBox_Url->currentText(), QString());
    QCOMPARE(form->ComboBox_Url->count(), 0);

    // Type a name and press Enter: the first key made 查询 the default; names are never listed.
    QTest::keyClicks(form->ComboBox_Url, u"xian"_qs);
    QTest::keyClick(form->ComboBox_Url, Qt::Key_Return);
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_qs).size(), 1, 20000);
    QCOMPARE(server->requestsFor(u"/s"_qs).first().value(u"wd"_qs), u"xian空气质量指数"_qs);
    // An editable QComboBox adds the typed text to its list on Enter unless told otherwise, so a
    // count of 0 shows that this does not happen.
    QCOMPARE(form->ComboBox_Url->count(), 0);
}

void TestQuery::clearEmptiesResults()
{
    markResults();
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // Emptying the results by hand must not start a lookup, which queryIssued() could not tell
    // apart.
    QVERIFY(!form->WebBrowser1->isBusy());
}

LUMORA_GUI_TEST_MAIN(TestQuery)
#include "tst_query.moc"
