// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LinkAddresses.h"

#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// Checks the addresses that LinkAddresses builds from a host and some text: the search, the update
// and the advertisement link. The search is taken apart and its query decoded again, so the city
// must come back unchanged whatever characters it holds; the other links are compared in their
// encoded form.
class TestAddresses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_data();
    void search();
    void links();
};

void TestAddresses::search_data()
{
    QTest::addColumn<QString>("city");
    QTest::newRow("city") << u"北京"_s;
    QTest::newRow("spaces") << u"  "_s;
    QTest::newRow("address characters") << u"a&b#c%d+e=f g?h/i"_s;
    // The percent signs are text here and must be encoded themselves, or decoding would turn them
    // into another city.
    QTest::newRow("encoded-looking") << u"%E5%8C%97"_s;
}

void TestAddresses::search()
{
    QFETCH(QString, city);
    const QUrl url = LinkAddresses::search(u"search.test:8080"_s, city);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), u"http"_s);
    QCOMPARE(url.host(), u"search.test"_s);
    QCOMPARE(url.port(), 8080);
    QCOMPARE(url.path(), u"/s"_s);
    // Decoded the way a server decodes a form value ("+" would mean a space).
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    QVERIFY(query.startsWith("wd="));
    // Left bare, any of these would end the value, cut off the query or be read as a space.
    QVERIFY(!query.contains('&') && !query.contains('#') && !query.contains('+') && !query.contains(' '));
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(query.mid(3))), city + u"空气质量指数"_s);
}

void TestAddresses::links()
{
    QCOMPARE(LinkAddresses::update(u"site.test"_s, u"pm2.5", u"1.01.20141102").toString(QUrl::FullyEncoded),
        u"http://site.test/?qq=pm2.51.01.20141102"_s);
    // The "&" and "=" of a version must stay inside the one value and not start a second parameter
    // x.
    QCOMPARE(LinkAddresses::update(u"site.test"_s, u"pm2.5", u"1&x=2").query(QUrl::FullyEncoded),
        u"qq=pm2.51%26x%3D2"_s);
    QCOMPARE(LinkAddresses::advertisement(u"site.test"_s).toString(QUrl::FullyEncoded),
        u"http://site.test/Links/Go.asp?ID=MjU"_s);
}

QTEST_APPLESS_MAIN(TestAddresses)
#include "tst_addresses.moc"
