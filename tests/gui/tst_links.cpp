// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "LumoraConfig.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QFile>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// The information tabs and the two addresses the program opens in the user's own browser.
class TestLinks : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void updateCarriesProductAndVersion();
    void advertisementOpensItsLinkOnly();
    void pictures_data();
    void pictures();
    void aboutShowsSiteHost();
    void aboutCreditsTheSecondSource_data();
    void aboutCreditsTheSecondSource();
    void desktopOpener_data();
    void desktopOpener();
};

void TestLinks::updateCarriesProductAndVersion()
{
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].toString(QUrl::FullyEncoded),
        u"http://maker.test/?qq=pm2.5"_s + QString::fromUtf16(LumoraConfig::Version));

    // The version is read from its field when the button is pressed.
    form->Edit_SoftVer->setText(u"2.0 beta&x=1"_s);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[1].path(), u"/"_s);
    QCOMPARE(QUrlQuery(opened[1]).queryItems(QUrl::FullyDecoded),
        (QList<QPair<QString, QString>>{{u"qq"_s, u"pm2.52.0 beta&x=1"_s}}));
    // The hidden browser is never used for links.
    QVERIFY(form->WebBrowser1->LocationURL().isEmpty());
}

void TestLinks::advertisementOpensItsLinkOnly()
{
    form->PageControl1->setCurrentWidget(form->TabSheet4);
    QCOMPARE(form->Image2->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(form->GroupBox4, Qt::LeftButton, {}, QPoint(20, 100)); // beside the picture
    QVERIFY(opened.isEmpty());
    QTest::mouseClick(form->Image2, Qt::LeftButton, {}, QPoint(130, 120));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].toString(QUrl::FullyEncoded), u"http://maker.test/Links/Go.asp?ID=MjU"_s);
    QTest::mouseClick(form->Image2, Qt::RightButton, {}, QPoint(130, 120));
    QCOMPARE(opened.size(), 1);
}

void TestLinks::pictures_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("standards") << u":/standards.png"_s << QSize(358, 229) << true;
    QTest::newRow("advertisement") << u":/purifier.jpg"_s << QSize(393, 394) << false;
    for (int px : {16, 24, 32, 48, 64, 72, 96, 128})
        QTest::addRow("icon %d", px) << u":/icon/lumora-%1.png"_s.arg(px) << QSize(px, px) << true;
}

void TestLinks::pictures()
{
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    const QImage image(resource);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);
}

void TestLinks::aboutShowsSiteHost()
{
    QCOMPARE(form->Label1->text(), u"maker.test"_s);
    QVERIFY(form->Label1->wordWrap());
    QCOMPARE(form->Label1->geometry(), QRect(139, 104, 95, 19));
    // A host longer than the label's place is shown whole.
    const QString longHost = u"downloads.lumora.example.com"_s;
    form->setSiteHost(longHost);
    QVERIFY(form->Label1->width() >= form->Label1->fontMetrics().horizontalAdvance(longHost));
    // The pictures are shown stretched to their places.
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    QVERIFY(form->Image1->hasScaledContents());
    QVERIFY(!form->Image1->pixmap().isNull());
    QVERIFY(form->Image1->width() > 358 - 10 && form->Image1->height() > 229);
    QVERIFY(form->Image2->hasScaledContents());
    QCOMPARE(form->Image2->size(), QSize(265, 237));
    // The icon is handed to the window system once the window has painted.
    QTRY_COMPARE(form->windowIcon().availableSizes().size(), 8);
}

void TestLinks::aboutCreditsTheSecondSource_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("before"); // the text before the link on the first line
    QTest::addColumn<QString>("link");
    QTest::addColumn<QUrl>("address");

    QTest::newRow("Open-Meteo") << u"LabelOpenMeteo"_s << u"第二数据来源："_s << u"Open-Meteo.com"_s
                                << QUrl(u"https://open-meteo.com/"_s);
    QTest::newRow("the national stations")
        << u"LabelStations"_s << u"实时数据："_s << u"中国环境监测总站 全国城市空气质量实时发布平台"_s
        << QUrl(u"https://air.cnemc.cn:18007/"_s);
}

void TestLinks::aboutCreditsTheSecondSource()
{
    QFETCH(QString, label);
    QFETCH(QString, before);
    QFETCH(QString, link);
    QFETCH(QUrl, address);
    // Opened in the user's own browser.
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    auto *credit = form->findChild<QLabel *>(label);
    QVERIFY(credit);
    QVERIFY(credit->text().contains(link));
    // The link's middle, on the first of the two centred lines.
    const QFontMetrics metrics = credit->fontMetrics();
    const int left = (credit->contentsRect().width() - metrics.horizontalAdvance(before + link)) / 2;
    const QPoint middle(left + metrics.horizontalAdvance(before) + metrics.horizontalAdvance(link) / 2,
        credit->contentsRect().top() + metrics.height() / 2);
    QTest::mouseClick(credit, Qt::LeftButton, {}, middle);
    QCOMPARE(opened, QList<QUrl>{address});
}

void TestLinks::desktopOpener_data()
{
    QTest::addColumn<QString>("opener"); // the xdg-open script's body; empty: there is none
    QTest::addColumn<bool>("taken");
    QTest::newRow("opens it") << u"exit 0"_s << true;
    // xdg-open's own status when it finds no browser: it started, yet nothing opened.
    QTest::newRow("finds no browser") << u"exit 4"_s << false;
    QTest::newRow("none installed") << QString() << false;
}

void TestLinks::desktopOpener()
{
    QFETCH(QString, opener);
    QFETCH(bool, taken);
    // The desktop's own opener, as the program uses it, found on a PATH of the test's.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString asked = bin.filePath(u"asked"_s);
    if (!opener.isEmpty()) {
        QFile script(bin.filePath(u"xdg-open"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(u"#!/bin/sh\necho \"$1\" > '%1'\n%2\n"_s.arg(asked, opener).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    form->setShellOpener(ShellOpen);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    const QString update = u"http://maker.test/?qq=pm2.5"_s + QString::fromUtf16(LumoraConfig::Version);
    if (!opener.isEmpty())
        QTRY_VERIFY(QFile::exists(asked));
    QTest::qWait(200); // the opener's end is heard from the event loop
    qputenv("PATH", path);
    if (!opener.isEmpty()) {
        QFile said(asked);
        QVERIFY(said.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(said.readAll()).trimmed(), update);
    }
    // A failed opener is treated as a missing one: the address to open by hand, and to copy.
    const QString sentence = u"没有浏览器能打开这个地址，请手动打开：%1"_s.arg(update);
    if (taken) {
        QCOMPARE(form->StatusBar1->currentMessage(), QString());
        return;
    }
    QTRY_COMPARE(form->StatusBar1->currentMessage(), sentence);
    QCOMPARE(form->StatusBar1->actionButtons().size(), 1);
    QCOMPARE(form->StatusBar1->actionButtons().constFirst()->text(), u"复制地址"_s);
}

LUMORA_GUI_TEST_MAIN(TestLinks)
#include "tst_links.moc"
