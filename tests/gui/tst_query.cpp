// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "PageServer.h"
#include "Unit1.h"

#include <QInputMethodEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// Issuing a lookup: what the window sends to a real server, and the small rules of the city
// box, the Enter key and the 清空 button.
class TestQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sendsSearchForCity_data();
    void sendsSearchForCity();
    void cityIsRefused_data();
    void cityIsRefused();
    void enterBeforeAnyTyping();
    void enterAfterTyping_data();
    void enterAfterTyping();
    void inputMethodAndPasteCountAsTyping();
    void doubleClickEmptiesCityBox();
    void clearEmptiesResults();

private:
    // True once Button3Click has run: it empties the results area before anything else.
    bool queryIssued() const { return form->Memo1->toPlainText().isEmpty(); }
    // Text put here first is what gives queryIssued() its meaning: on an area that was empty all
    // along it would be true without a lookup.
    void markResults() { form->Memo1->setPlainText(u"earlier"_s); }

    // Declared before the window, so that on destruction the window goes first and its server is
    // still there until then.
    std::unique_ptr<PageServer> server;
    std::unique_ptr<TForm1> form;
};

// Runs before each data row as well as each test, so every row starts with a new server, without
// requests, and a new window whose 查询 button no typing has touched yet.
void TestQuery::init()
{
    server = std::make_unique<PageServer>();
    // A page without a reading, enough for tests that look only at the request; a test that needs
    // a result line serves its own page over this one.
    server->serveSearch([](const QString &) { return PageServer::html(u"无结果"_s); });
    form = std::make_unique<TForm1>(testEngine());
    form->setSearchHost(server->host());
    form->show();
    // The tests set the focus and send keys to whichever widget holds it, which needs an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestQuery::cleanup()
{
    // The window goes before the server, as its browser may still be loading a page from it.
    form.reset();
    server.reset();
}

void TestQuery::sendsSearchForCity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("city"); // what is searched for and names the line
    QTest::newRow("preset city") << u"北京"_s << u"北京"_s;
    // Unescaped, the & would end the value and the # would cut off the rest of the address, so
    // this row passes only if the name is encoded on its way into the query.
    QTest::newRow("address characters") << u"a&b#c%d+e=f g"_s << u"a&b#c%d+e=f g"_s;
    QTest::newRow("spaces around") << u"  北京 "_s << u"北京"_s;
    QTest::newRow("pasted with line breaks and tabs") << u"\t上海\n浦东 \r\n新区\n"_s << u"上海 浦东 新区"_s;
    QTest::newRow("runs of spaces inside") << u"New   \t York"_s << u"New York"_s;
    QTest::newRow("ideographic spaces") << u"\u3000广州\u3000\u3000天河"_s << u"广州 天河"_s;
    // The longest name taken, with white space around that does not count.
    const QString longest = u"克孜勒苏柯尔克孜自治州"_s.repeated(5) + u"阿图什市阿合奇县城"_s;
    // The name has 5 × 11 + 9 = 64 characters, the most that is taken; with two spaces before and
    // a line break after, 67 are typed. The limit therefore has to be applied after trimming.
    QTest::newRow("64 characters") << u"  "_s + longest + u"\n"_s << longest;
}

void TestQuery::sendsSearchForCity()
{
    QFETCH(QString, typed);
    QFETCH(QString, city);
    server->serveSearch([](const QString &) {
        return PageServer::html(u"<p>空气质量指数： 61 良</p><p>数据来源：站</p>"_s);
    });
    form->ComboBox_Url->setEditText(typed);
    markResults();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QVERIFY(queryIssued());
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_s).size(), 1, 20000);
    const PageServer::Request request = server->requestsFor(u"/s"_s).first();
    // A name split at its own & would show up here as a second item.
    QCOMPARE(request.query.queryItems().size(), 1);
    QCOMPARE(request.value(u"wd"_s), city + u"空气质量指数"_s);
    // One reading, one line, named after the city searched for; the box keeps what was typed.
    LUMORA_TRY_COMPARE(form->Memo1->toPlainText(), city + u"空气质量指数： 61 良"_s, 20000);
    QCOMPARE(form->Memo1->document()->blockCount(), 1);
    QCOMPARE(form->ComboBox_Url->currentText(), typed);
}

void TestQuery::cityIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString empty = u"请输入城市名称."_s;
    QTest::newRow("empty") << QString() << empty;
    QTest::newRow("only spaces") << u"   "_s << empty;
    QTest::newRow("only line breaks and tabs") << u"\n\t \r\n"_s << empty;
    // No place name is that long: it would only make an address the search site refuses.
    const QString tooLong = u"城市名称太长，最多 64 个字。"_s;
    // One character over the limit, with no white space to trim.
    QTest::newRow("65 characters") << u"克"_s.repeated(65) << tooLong;
    // Three characters 3,333 times: 9,999 typed, and 9,998 once the last space is trimmed.
    QTest::newRow("10,000 characters pasted") << u"北京 "_s.repeated(3333) << tooLong;
}

void TestQuery::cityIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // In place before the click, because the box is expected to have been recorded by the time
    // mouseClick() returns.
    ModalBoxWatcher watcher;
    form->ComboBox_Url->setEditText(typed);
    markResults();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(watcher.boxes.size(), 1);
    QCOMPARE(watcher.boxes[0].caption, u"Ventaro"_s);
    QCOMPARE(watcher.boxes[0].text, message);
    // A refusal leaves the earlier results standing, so an emptied area means a city that was
    // accepted.
    QCOMPARE(form->Memo1->toPlainText(), u"earlier"_s);
    // The box keeps what was typed, to be mended.
    QCOMPARE(form->ComboBox_Url->currentText(), typed);
    QVERIFY(!form->WebBrowser1->isBusy());
    QVERIFY(server->requestsFor(u"/s"_s).isEmpty());
}

void TestQuery::enterBeforeAnyTyping()
{
    markResults();
    form->ComboBox_Url->setFocus();
    QTest::keyClick(form->ComboBox_Url, Qt::Key_Return);
    QVERIFY(!queryIssued());
    // Checked with no wait in between: the button becomes the default only later, from the event
    // loop, which is why this first Enter issues nothing.
    QVERIFY(!form->Button3->isDefault());
    // Enter itself was a key typed into the box: from now on it is the one that counts.
    LUMORA_TRY_VERIFY(form->Button3->isDefault(), 20000);
    QCOMPARE(form->ComboBox_Url->count(), 10);
}

void TestQuery::enterAfterTyping_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("issued");
    QTest::newRow("in the city box") << u"ComboBox_Url"_s << int(Qt::NoModifier) << 0 << true;
    QTest::newRow("keypad Enter") << u"ComboBox_Url"_s << int(Qt::KeypadModifier) << 0 << true;
    QTest::newRow("on the tab bar") << u"PageControl1"_s << int(Qt::NoModifier) << 0 << true;
    QTest::newRow("with Shift") << u"ComboBox_Url"_s << int(Qt::ShiftModifier) << 0 << false;
    QTest::newRow("with Ctrl") << u"ComboBox_Url"_s << int(Qt::ControlModifier) << 0 << false;
    QTest::newRow("with Alt") << u"ComboBox_Url"_s << int(Qt::AltModifier) << 0 << false;
    QTest::newRow("in the results area") << u"Memo1"_s << int(Qt::NoModifier) << 0 << false;
    // Differs from the tab bar row above only in the tab, so it is the page in front that keeps
    // Enter from searching.
    QTest::newRow("another tab in front") << u"PageControl1"_s << int(Qt::NoModifier) << 3 << false;
    QTest::newRow("on 软件更新") << u"Button2"_s << int(Qt::NoModifier) << 0 << false;
}

void TestQuery::enterAfterTyping()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(int, tab);
    QFETCH(bool, issued);

    QStringList opened;
    // Pressing Button2 would otherwise open an address on the desktop; here it is only noted down.
    form->setShellOpener([&](const QUrl &url, const OpenRefused &) { opened << url.toString(); });
    form->ComboBox_Url->setFocus();
    QTest::keyClicks(form->ComboBox_Url, "x");
    QVERIFY(form->Button3->isDefault());
    QCOMPARE(form->ComboBox_Url->currentText(), u"北京x"_s);

    // Changed only after the typing has made 查询 the default, so a row that issues nothing does so
    // despite the default button.
    form->PageControl1->setCurrentIndex(tab);
    // The row named PageControl1 means the tab bar inside it; the other rows name the widget
    // itself.
    QWidget *target =
        focus == u"PageControl1"_s ? form->PageControl1->tabBar() : form->findChild<QWidget *>(focus);
    target->setFocus();
    LUMORA_TRY_VERIFY(target->hasFocus() || target->focusProxy(), 20000);
    markResults();
    // Sent to the widget that holds the focus, as a real key is, since the target may have passed
    // its focus on to a proxy.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(queryIssued(), issued);
    if (focus == u"Button2"_s) // a focused push button takes Enter itself
        QCOMPARE(opened.size(), 1);
    if (issued) {
        LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_s).size(), 1, 20000);
        QCOMPARE(server->requestsFor(u"/s"_s).first().value(u"wd"_s), u"北京x空气质量指数"_s);
    }
}

void TestQuery::inputMethodAndPasteCountAsTyping()
{
    form->ComboBox_Url->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(u"成都"_s);
    // Committed text arrives without any key press, so a rule that watched only for keys would
    // miss it.
    QApplication::sendEvent(form->ComboBox_Url, &commit);
    QVERIFY(form->Button3->isDefault());
    QCOMPARE(form->ComboBox_Url->currentText(), u"北京成都"_s);

    // The first window's button is the default already, so the paste needs a window nobody has
    // typed in. What the clipboard holds does not matter: only the button is checked, and no
    // lookup is made.
    TForm1 other(testEngine());
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.ComboBox_Url->setFocus();
    QTest::keyClick(other.ComboBox_Url, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(other.Button3->isDefault());
}

void TestQuery::doubleClickEmptiesCityBox()
{
    QLineEdit *edit = form->ComboBox_Url->lineEdit();
    // Aimed at the line edit, which is what lies under the mouse in an editable combo box. Both
    // the text and the list of presets must go.
    QTest::mouseDClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QCOMPARE(form->ComboBox_Url->currentText(), QString());
    QCOMPARE(form->ComboBox_Url->count(), 0);

    // Type a name and press Enter: the first key made 查询 the default; names are never listed.
    QTest::keyClicks(form->ComboBox_Url, u"xian"_s);
    QTest::keyClick(form->ComboBox_Url, Qt::Key_Return);
    LUMORA_TRY_COMPARE(server->requestsFor(u"/s"_s).size(), 1, 20000);
    QCOMPARE(server->requestsFor(u"/s"_s).first().value(u"wd"_s), u"xian空气质量指数"_s);
    // By default an editable combo box adds the entered text to its list on Enter, which would
    // make this 1.
    QCOMPARE(form->ComboBox_Url->count(), 0);
}

void TestQuery::clearEmptiesResults()
{
    markResults();
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // A lookup empties the results too, so the empty area alone would not tell 清空 from 查询; the
    // idle browser does.
    QVERIFY(!form->WebBrowser1->isBusy());
}

LUMORA_GUI_TEST_MAIN(TestQuery)
#include "tst_query.moc"
