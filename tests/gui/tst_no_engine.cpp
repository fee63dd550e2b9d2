// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "Unit1.h"

using namespace Qt::StringLiterals;

// The program without its engine plugin (here: a test program that is not beside it and gets
// no folder to look in): the window still comes up, and a lookup says which file is missing.
class TestNoEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupSaysWhatIsMissing();
};

void TestNoEngine::lookupSaysWhatIsMissing()
{
    ModalBoxWatcher boxes;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The engine is looked for after the first paint; not finding it then shows nothing.
    QVERIFY(!waitUntil([&] { return !boxes.boxes.isEmpty(); }, 500));

    for (int press = 1; press <= 2; ++press) {
        form.Memo1->setPlainText(u"earlier"_s);
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), press);
        QCOMPARE(boxes.boxes.last().caption, u"Ventaro"_s);
        QVERIFY2(boxes.boxes.last().text.contains(QStringLiteral(LUMORA_ENGINE_FILE_NAME)),
            qPrintable(boxes.boxes.last().text));
        QVERIFY(form.Memo1->toPlainText().isEmpty());
        QVERIFY(!form.WebBrowser1->isBusy());
        QVERIFY(!form.Memo1->viewport()->testAttribute(Qt::WA_SetCursor));
    }
    QVERIFY(form.isVisible());
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setUpApplication(app);
    TestNoEngine tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_no_engine.moc"
