// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Qt's own texts (standard buttons, the edit boxes' context menus) are Chinese like the rest of
// the window, whatever the system's language. CTest runs this under LANG=C.
class TestTranslation : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void qtTexts_data();
    void qtTexts();
    void messageBoxButton();
    void contextMenus_data();
    void contextMenus();
    void missingTranslationLeavesEnglish();
};

namespace {

// The action texts of the popup menu a right click on `widget` brings up, without accelerators
// and shortcuts; the menu is closed again.
QStringList contextMenuTexts(QWidget *widget)
{
    // Through the window, as the platform delivers it: the window turns the click into the menu request.
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, widget->mapTo(window, QPoint(10, 10)));
    QStringList texts;
    waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0).remove(QRegularExpression(u"\\(&.\\)|&"_s));
        menu->close();
    }
    return texts;
}

} // namespace

void TestTranslation::qtTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("OK") << u"QPlatformTheme"_s << u"OK"_s << u"确定"_s;
    QTest::newRow("Cancel") << u"QPlatformTheme"_s << u"Cancel"_s << u"取消"_s;
    QTest::newRow("Copy") << u"QLineEdit"_s << u"&Copy"_s << u"复制(&C)"_s;
}

void TestTranslation::qtTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(QLocale::system().language(), QLocale::C);
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(english)), chinese);
}

void TestTranslation::messageBoxButton()
{
    // 查询 with an empty city box asks for a city, in a box whose one button reads 确定.
    form->ComboBox_Url->setEditText(QString());
    QString message, buttonText;
    QTimer::singleShot(0, [&] {
        waitUntil(
            [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            message = box->text();
            if (box->buttons().size() == 1)
                buttonText = box->buttons().first()->text();
            box->accept();
        }
    });
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QCOMPARE(message, u"请输入城市名称."_s);
    QCOMPARE(buttonText, u"确定"_s);
}

void TestTranslation::contextMenus_data()
{
    QTest::addColumn<QString>("object");
    QTest::newRow("city box") << u"ComboBox_Url"_s;
    QTest::newRow("results") << u"Memo1"_s;
}

void TestTranslation::contextMenus()
{
    QFETCH(QString, object);
    auto *widget = form->findChild<QWidget *>(object);
    QVERIFY(widget);
    // The results hold a line, so every entry is there and most are enabled.
    form->Memo1->setPlainText(u"北京空气质量指数： 61 良"_s);
    QWidget *target = widget == form->ComboBox_Url ? form->ComboBox_Url->lineEdit() : form->Memo1->viewport();
    const QStringList texts = contextMenuTexts(target);
    const QStringList expected = {
        u"撤消"_s, u"重做"_s, u"剪切"_s, u"复制"_s, u"粘贴"_s, u"删除"_s, u"全选"_s};
    for (const QString &text : expected)
        QVERIFY2(texts.contains(text), qPrintable(texts.join(u", ")));
    for (const QString &text : texts)
        QVERIFY2(!text.contains(QRegularExpression(u"[A-Za-z]{3}"_s)), qPrintable(text));
}

void TestTranslation::missingTranslationLeavesEnglish()
{
    // Where the translation is missing nothing is installed and start-up goes on.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QVERIFY(!installQtChinese(*QCoreApplication::instance(), empty.path()));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), u"确定"_s);
}

LUMORA_GUI_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
