// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "RobotCheck.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Which pages are a search site's check that a person is asking.
class TestRobotCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isVerificationPage_data();
    void isVerificationPage();
};

void TestRobotCheck::isVerificationPage_data()
{
    QTest::addColumn<QString>("searchHost");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("verification");

    const QString baidu = u"www.baidu.com"_s;
    // Host and path both point to a check here. The next row has a plain path and shows that the
    // host alone is enough.
    QTest::newRow("the site's verification host")
        << baidu
        << u"https://wappass.baidu.com/static/captcha/tuxing.html?ak=1&backurl=https%3A%2F%2Fwww.baidu.com%2Fs"_s
        << QString() << true;
    QTest::newRow("another host of the site, any path")
        << baidu << u"https://wappass.baidu.com/x"_s << QString() << true;
    QTest::newRow("the site's bare name") << baidu << u"https://baidu.com/"_s << QString() << true;
    // The searched words stand in the query, which does not count: a search for verify must still
    // give an ordinary result page.
    QTest::newRow("a result page") << baidu << u"https://www.baidu.com/s?wd=verify"_s << u"北京_百度搜索"_s
                                   << false;
    // This name and the next end in baidu.com with no dot before it, so a bare endsWith() would
    // wrongly take them for hosts of the site.
    QTest::newRow("another site") << baidu << u"https://notbaidu.com/page"_s << QString() << false;
    QTest::newRow("a site ending alike") << baidu << u"https://xbaidu.com/page"_s << QString() << false;
    // The capital C shows that letter case in the path does not matter.
    QTest::newRow("captcha path, same host")
        << baidu << u"https://www.baidu.com/Captcha/check"_s << QString() << true;
    QTest::newRow("verify path, elsewhere")
        << baidu << u"http://check.example/verify?x=1"_s << QString() << true;
    QTest::newRow("title") << baidu << u"https://www.baidu.com/s?wd=x"_s << u"百度安全验证"_s << true;
    // A numeric search host has no sibling hosts, so another address is judged by its path, as the
    // two rows show.
    const QString local = u"127.0.0.1:8765"_s;
    QTest::newRow("address search host, another address")
        << local << u"http://127.0.0.2:8765/page"_s << QString() << false;
    QTest::newRow("address search host, captcha path")
        << local << u"http://wappass.example.invalid/static/captcha/tuxing.html"_s << QString() << true;
    QTest::newRow("search host with a port")
        << u"www.example.test:8080"_s << u"http://wappass.example.test/x"_s << QString() << true;
}

void TestRobotCheck::isVerificationPage()
{
    QFETCH(QString, searchHost);
    QFETCH(QString, address);
    QFETCH(QString, title);
    QFETCH(bool, verification);
    QCOMPARE(RobotCheck::isVerificationPage(QUrl(address), title, searchHost), verification);
}

QTEST_APPLESS_MAIN(TestRobotCheck)
#include "tst_robot_check.moc"
