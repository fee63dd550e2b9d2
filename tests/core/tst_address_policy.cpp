// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AddressPolicy.h"

#include <QTest>

using namespace Qt::StringLiterals;

using AddressPolicy::HostKind;

// Drives three questions about an address from tables: what kind of host it names, whether that
// kind counts as local, and whether a page may show or request it beside a given search host. Each
// _data slot fills a table, and the slot of the same name without the suffix then runs once per
// row. The kinds come first because the later rules rest on them: a request to a local host is
// expected to be refused unless it goes to the search host itself. No state passes between rows,
// so one can be added or run alone.
Q_DECLARE_METATYPE(AddressPolicy::HostKind)

// Which hosts count as the user's own machine or network, and where the hidden page may go.
class TestAddressPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a table with its test by name alone, so the two slots of a pair must be
    // renamed together; otherwise QFETCH finds no data to read.
    void classify_data();
    void classify();
    void hostFromUrl_data();
    void hostFromUrl();
    void searchHost_data();
    void searchHost();
};

void TestAddressPolicy::classify_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<HostKind>("kind");

    // The typed parameters keep the values in the order and types of the two columns, which Qt
    // Test checks when a row is filled.
    const auto row = [](const char *name, const QString &host, HostKind kind) {
        QTest::newRow(name) << host << kind;
    };
    // IPv4, at the edges of each range.
    row("loopback", u"127.0.0.1"_s, HostKind::Loopback);
    row("loopback, whole /8", u"127.255.255.254"_s, HostKind::Loopback);
    row("below loopback", u"126.255.255.255"_s, HostKind::Other);
    row("above loopback", u"128.0.0.0"_s, HostKind::Other);
    row("unspecified", u"0.0.0.0"_s, HostKind::Unspecified);
    row("this network", u"0.1.2.3"_s, HostKind::Unspecified);
    row("10/8", u"10.0.0.1"_s, HostKind::Private);
    row("10/8 top", u"10.255.255.255"_s, HostKind::Private);
    row("11.0.0.0", u"11.0.0.0"_s, HostKind::Other);
    // A /12 fixes the upper four bits of the second octet, so it runs from 16 to 31; the rows for
    // 15 and 32 stand just outside.
    row("172.16/12 bottom", u"172.16.0.0"_s, HostKind::Private);
    row("172.16/12 top", u"172.31.255.255"_s, HostKind::Private);
    row("172.15.255.255", u"172.15.255.255"_s, HostKind::Other);
    row("172.32.0.0", u"172.32.0.0"_s, HostKind::Other);
    row("192.168/16", u"192.168.1.1"_s, HostKind::Private);
    row("192.169.0.0", u"192.169.0.0"_s, HostKind::Other);
    row("192.167.255.255", u"192.167.255.255"_s, HostKind::Other);
    row("169.254/16", u"169.254.169.254"_s, HostKind::LinkLocal);
    row("169.253.0.1", u"169.253.0.1"_s, HostKind::Other);
    row("public", u"8.8.8.8"_s, HostKind::Other);
    row("public near private", u"100.64.0.1"_s, HostKind::Other);
    // IPv4 in the other forms browsers accept.
    row("two parts", u"127.1"_s, HostKind::Loopback);
    // The last part fills all the octets that are left: 258 is 1 × 256 + 2, which makes this
    // 10.0.1.2.
    row("three parts", u"10.0.258"_s, HostKind::Private);
    // 127 × 16777216 + 1, the whole address as one 32-bit number.
    row("one number", u"2130706433"_s, HostKind::Loopback);
    row("hex number", u"0x7f000001"_s, HostKind::Loopback);
    row("hex parts", u"0xC0.0xA8.0x01.0x01"_s, HostKind::Private);
    // A leading zero means octal: 0177 is 64 + 56 + 7 = 127.
    row("octal part", u"0177.0.0.1"_s, HostKind::Loopback);
    row("octal 010 is 8", u"010.0.0.1"_s, HostKind::Other);
    row("decimal 10 with zero octet", u"10.0.00.1"_s, HostKind::Private);
    row("trailing dot", u"127.0.0.1."_s, HostKind::Loopback);
    // With four parts the last has one octet to fill, and 256 does not fit; the text is then no
    // address at all and must not wrap round to 127.0.0.0.
    row("out of range", u"127.0.0.256"_s, HostKind::Other);
    row("five parts", u"127.0.0.0.1"_s, HostKind::Other);
    // 8 and 9 are not octal digits, so the leading zero makes the first part unreadable instead of
    // decimal 189.
    row("bad octal", u"0189.0.0.1"_s, HostKind::Other);
    // IPv6.
    row("::1", u"::1"_s, HostKind::Loopback);
    row("[::1]", u"[::1]"_s, HostKind::Loopback);
    row("::1 written out", u"0:0:0:0:0:0:0:1"_s, HostKind::Loopback);
    row("::", u"::"_s, HostKind::Unspecified);
    row("::2 is not loopback but carries 0.0.0.2", u"::2"_s, HostKind::Unspecified);
    // A /7 leaves the last bit of the first byte free, so both fc and fd belong to it, while fb
    // and fe do not.
    row("fc00::/7 bottom", u"fc00::1"_s, HostKind::Private);
    row("fc00::/7 top", u"fdff:ffff::1"_s, HostKind::Private);
    row("fe00::", u"fe00::1"_s, HostKind::Other);
    row("fb00::", u"fbff::1"_s, HostKind::Other);
    // Ten fixed bits let the first group run from fe80 to febf; fec0 is already the site-local
    // range.
    row("fe80::/10", u"fe80::1"_s, HostKind::LinkLocal);
    row("fe80::/10 top", u"febf:ffff::1"_s, HostKind::LinkLocal);
    row("fe80 with zone", u"fe80::1%eth0"_s, HostKind::LinkLocal);
    row("site-local", u"fec0::1"_s, HostKind::Private);
    row("public IPv6", u"2001:db8::1"_s, HostKind::Other);
    row("public IPv6, upper case", u"2001:DB8:0:0:0:0:0:1"_s, HostKind::Other);
    row("mapped loopback", u"::ffff:127.0.0.1"_s, HostKind::Loopback);
    // The same address as the row above: 7f00 holds 127.0 and 1 holds 0.1.
    row("mapped loopback in hex", u"::ffff:7f00:1"_s, HostKind::Loopback);
    row("mapped private", u"[::ffff:192.168.0.1]"_s, HostKind::Private);
    row("mapped link-local", u"::FFFF:a9fe:a9fe"_s, HostKind::LinkLocal);
    row("mapped unspecified", u"::ffff:0.0.0.0"_s, HostKind::Unspecified);
    row("mapped public", u"::ffff:8.8.8.8"_s, HostKind::Other);
    row("compatible loopback", u"::127.0.0.1"_s, HostKind::Loopback);
    // The prefix 64:ff9b::/96 carries an IPv4 address in its last 32 bits, and that address
    // decides the kind.
    row("NAT64 private", u"64:ff9b::10.0.0.1"_s, HostKind::Private);
    row("NAT64 public", u"64:ff9b::808:808"_s, HostKind::Other);
    row("mapped-looking but public", u"1::ffff:127.0.0.1"_s, HostKind::Other);
    // A second "::" leaves the lengths of both gaps open, so this is not a valid address.
    row("two gaps", u"1::2::3"_s, HostKind::Other);
    row("too many groups", u"1:2:3:4:5:6:7:8:9"_s, HostKind::Other);
    // Names.
    row("localhost", u"localhost"_s, HostKind::Loopback);
    row("LOCALHOST.", u"LOCALHOST."_s, HostKind::Loopback);
    row("under localhost", u"app.localhost"_s, HostKind::Loopback);
    row("localhost as a label", u"localhost.example.com"_s, HostKind::Other);
    // Only a whole label counts: "localhost" itself or a name ending in ".localhost", not any name
    // that ends in those letters.
    row("ends in localhost", u"notlocalhost"_s, HostKind::Other);
    row("name", u"www.baidu.com"_s, HostKind::Other);
    row("name ending in digits", u"host1"_s, HostKind::Other);
    row("digits then a name", u"127.0.0.1.example.com"_s, HostKind::Other);
    row("empty", QString(), HostKind::Other);
}

void TestAddressPolicy::classify()
{
    QFETCH(QString, host);
    QFETCH(HostKind, kind);
    QCOMPARE(AddressPolicy::classify(host), kind);
}

// None of the local addresses here is the search host that the test passes, so "local" also
// foretells the answer of mayRequest(): it is the opposite.
void TestAddressPolicy::hostFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");

    // The host as QUrl hands it over, for addresses written the ways a page may write them.
    QTest::newRow("http loopback") << u"http://127.0.0.1:8080/x"_s << true;
    QTest::newRow("ws loopback") << u"ws://127.0.0.1:9/socket"_s << true;
    QTest::newRow("IPv6 loopback") << u"http://[::1]:8080/"_s << true;
    QTest::newRow("mapped") << u"http://[::ffff:127.0.0.1]/"_s << true;
    QTest::newRow("mapped, compressed by QUrl") << u"http://[0:0:0:0:0:ffff:7f00:1]/"_s << true;
    QTest::newRow("localhost upper case") << u"http://LocalHost:631/"_s << true;
    QTest::newRow("router") << u"http://192.168.1.1/admin"_s << true;
    QTest::newRow("cloud metadata") << u"http://169.254.169.254/latest/"_s << true;
    QTest::newRow("public") << u"https://www.baidu.com/s?wd=x"_s << false;
    // A data address has no host; the empty string classifies as Other, so nothing is refused.
    QTest::newRow("data") << u"data:text/html,x"_s << false;
}

void TestAddressPolicy::hostFromUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, local);
    QCOMPARE(AddressPolicy::isLocal(AddressPolicy::classify(QUrl(url).host())), local);
    QCOMPARE(AddressPolicy::mayRequest(QUrl(url), u"www.baidu.com"_s), !local);
}

// The three flags are separate answers: being on the search host, being fit for the main frame,
// and being allowed as a request of any kind. A public address may be requested even where the
// first two are false.
void TestAddressPolicy::searchHost_data()
{
    QTest::addColumn<QString>("searchHost");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("onSearchHost");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("request");

    const QString baidu = u"www.baidu.com"_s;
    // The port is part of the search host, and it limits which local address is let through.
    const QString local = u"127.0.0.1:8765"_s;
    const auto row = [](const char *name, const QString &searchHost, const char *url, bool on, bool mainFrame,
                         bool request) {
        QTest::newRow(name) << searchHost << QString::fromUtf8(url) << on << mainFrame << request;
    };
    // On a public search host.
    row("search page", baidu, "http://www.baidu.com/s?wd=x", true, true, true);
    row("port 80 written out", baidu, "http://www.baidu.com:80/s", true, true, true);
    row("moved to https", baidu, "https://www.baidu.com/s?wd=x", true, true, true);
    row("https on 443 written out", baidu, "https://www.baidu.com:443/", true, true, true);
    row("host in upper case", baidu, "http://WWW.BAIDU.COM/", true, true, true);
    // Off the search host, yet still allowed as a request, because the host is public.
    row("another port", baidu, "http://www.baidu.com:8080/", false, false, true);
    // Without a port in the search host, each scheme must use its own default: 80 for http, 443
    // for https.
    row("https on port 80", baidu, "https://www.baidu.com:80/", false, false, true);
    row("another host", baidu, "http://www.example.com/", false, false, true);
    row("sub-domain", baidu, "http://m.baidu.com/", false, false, true);
    row("suffix trick", baidu, "http://www.baidu.com.example.com/", false, false, true);
    row("other scheme", baidu, "ftp://www.baidu.com/", false, false, true);
    row("data page", baidu, "data:text/html,hi", false, false, true);
    // The empty page belongs to no host but may still fill the main frame; about:version below
    // shows that this does not hold for the whole scheme.
    row("empty page", baidu, "about:blank", false, true, true);
    row("other about page", baidu, "about:version", false, false, true);
    // A WebSocket can reach the search host but is no page, so the main frame refuses it.
    row("WebSocket", baidu, "wss://www.baidu.com/ws", true, false, true);
    row("local machine", baidu, "http://127.0.0.1/", false, false, false);
    row("local WebSocket", baidu, "ws://localhost:9222/devtools", false, false, false);
    // Search host given with port 80: the same as none.
    row("port 80 given, http", u"www.baidu.com:80"_s, "http://www.baidu.com/", true, true, true);
    // Port 80 is not taken literally here, or https on 443 would be off the search host. Compare
    // the local port 8765 below, which holds for both schemes.
    row("port 80 given, https", u"www.baidu.com:80"_s, "https://www.baidu.com/", true, true, true);
    // On a local search host: that port, and only it.
    row("local search page", local, "http://127.0.0.1:8765/s?wd=x", true, true, true);
    row("local search page, https", local, "https://127.0.0.1:8765/", true, true, true);
    row("local WebSocket back home", local, "ws://127.0.0.1:8765/", true, false, true);
    row("second local port", local, "http://127.0.0.1:8766/", false, false, false);
    row("local default port", local, "http://127.0.0.1/", false, false, false);
    // Hosts are compared as written, not by the machine they reach, so another spelling of
    // loopback gets no exception and is refused as local.
    row("same machine, other spelling", local, "http://localhost:8765/", false, false, false);
    row("same machine, IPv6", local, "http://[::1]:8765/", false, false, false);
    row("another loopback address", local, "http://127.0.0.2:8765/", false, false, false);
    // No search host, or a broken one: nothing is on it.
    row("none", QString(), "http://www.baidu.com/", false, false, true);
    // With no search host there is no exception for this address, and the local rule alone
    // decides.
    row("none, local", QString(), "http://127.0.0.1:8765/", false, false, false);
    row("none, empty page", QString(), "about:blank", false, true, true);
    // The port is not a number, so the whole search host is void, even though its name part
    // matches.
    row("broken", u"www.baidu.com:http"_s, "http://www.baidu.com/", false, false, true);
}

void TestAddressPolicy::searchHost()
{
    QFETCH(QString, searchHost);
    QFETCH(QString, url);
    QFETCH(bool, onSearchHost);
    QFETCH(bool, mainFrame);
    QFETCH(bool, request);
    const QUrl address(url);
    // An invalid QUrl has an empty host and would meet many of the "false" expectations for the
    // wrong reason.
    QVERIFY(address.isValid());
    QCOMPARE(AddressPolicy::isOnSearchHost(address, searchHost), onSearchHost);
    QCOMPARE(AddressPolicy::mainFrameMayShow(address, searchHost), mainFrame);
    QCOMPARE(AddressPolicy::mayRequest(address, searchHost), request);
}

QTEST_APPLESS_MAIN(TestAddressPolicy)
#include "tst_address_policy.moc"
