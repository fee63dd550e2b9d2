// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "AddressPolicy.h"

#include <QList>

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace AddressPolicy {

namespace {

using Ipv6 = std::array<quint8, 16>;

// The value of ASCII digits in base 8, 10 or 16; none when a character is not such a digit or
// the value does not fit 32 bits.
std::optional<quint64> digitsValue(QStringView digits, int base)
{
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.toLower().unicode();
        const int digit = (u >= u'0' && u <= u'9') ? u - u'0' : (u >= u'a' && u <= u'f') ? u - u'a' + 10 : 99;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xffffffffu)
            return std::nullopt;
    }
    return value;
}

// One part of an IPv4 address the way browsers read it: 0x… hexadecimal, 0… octal, else decimal.
std::optional<quint64> ipv4Number(QStringView part)
{
    if (part.startsWith(u"0x", Qt::CaseInsensitive))
        return digitsValue(part.mid(2), 16);
    if (part.size() > 1 && part.front() == u'0')
        return digitsValue(part.mid(1), 8);
    return digitsValue(part, 10);
}

// Whether a host ends in a number, which makes it an IPv4 address rather than a name.
bool endsInNumber(QStringView host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    const qsizetype dot = host.lastIndexOf(u'.');
    const QStringView last = host.mid(dot + 1);
    if (last.isEmpty())
        return false;
    if (last.startsWith(u"0x", Qt::CaseInsensitive))
        return ipv4Number(last).has_value();
    for (const QChar c : last)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// 1 to 4 dot-separated numbers (a trailing dot allowed); the last one fills the remaining bytes.
std::optional<quint32> parseIpv4(QStringView host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    const QList<QStringView> parts = host.split(u'.');
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    quint64 address = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            return std::nullopt;
        const std::optional<quint64> n = ipv4Number(parts[i]);
        if (!n)
            return std::nullopt;
        const bool last = i == parts.size() - 1;
        const int bytesLeft = 4 - int(i);
        if (!last && *n > 255)
            return std::nullopt;
        if (last && bytesLeft < 4 && *n >= (quint64(1) << (8 * bytesLeft)))
            return std::nullopt;
        address |= last ? *n : *n << (8 * (3 - i));
    }
    return quint32(address);
}

// The dotted quad an IPv6 address may end with: exactly four decimal parts.
bool parseDottedQuad(QStringView text, quint8 *out)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QStringView p = parts[i];
        if (p.isEmpty() || p.size() > 3)
            return false;
        int value = 0;
        for (const QChar c : p) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return false;
        out[i] = quint8(value);
    }
    return true;
}

// Colon-separated groups of up to four hex digits; the last may be a dotted quad.
bool parseGroups(QStringView text, QList<quint16> *groups)
{
    if (text.isEmpty())
        return true;
    const QList<QStringView> parts = text.split(u':');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView p = parts[i];
        if (i == parts.size() - 1 && p.contains(u'.')) {
            quint8 quad[4];
            if (!parseDottedQuad(p, quad))
                return false;
            groups->append(quint16(quad[0] << 8 | quad[1]));
            groups->append(quint16(quad[2] << 8 | quad[3]));
            continue;
        }
        if (p.isEmpty() || p.size() > 4)
            return false;
        const std::optional<quint64> value = digitsValue(p, 16);
        if (!value)
            return false;
        groups->append(quint16(*value));
    }
    return true;
}

std::optional<Ipv6> parseIpv6(QStringView host)
{
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // A zone ("%eth0") does not change what kind of address it is.
    const qsizetype zone = host.indexOf(u'%');
    if (zone >= 0)
        host.truncate(zone);
    QList<quint16> head, tail;
    const qsizetype gap = host.indexOf(u"::");
    if (gap >= 0) {
        if (host.indexOf(u"::", gap + 1) >= 0)
            return std::nullopt;
        if (!parseGroups(host.left(gap), &head) || !parseGroups(host.mid(gap + 2), &tail))
            return std::nullopt;
        if (head.size() + tail.size() > 7)
            return std::nullopt;
    } else {
        if (!parseGroups(host, &head) || head.size() != 8)
            return std::nullopt;
    }
    Ipv6 address{};
    for (qsizetype i = 0; i < head.size(); ++i) {
        address[2 * i] = quint8(head[i] >> 8);
        address[2 * i + 1] = quint8(head[i]);
    }
    const qsizetype tailStart = 8 - tail.size();
    for (qsizetype i = 0; i < tail.size(); ++i) {
        address[2 * (tailStart + i)] = quint8(tail[i] >> 8);
        address[2 * (tailStart + i) + 1] = quint8(tail[i]);
    }
    return address;
}

HostKind classifyIpv4(quint32 a)
{
    const auto in = [a](quint32 network, int bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
    if (in(0x00000000, 8))
        return HostKind::Unspecified;
    if (in(0x7f000000, 8))
        return HostKind::Loopback;
    if (in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16))
        return HostKind::Private;
    if (in(0xa9fe0000, 16))
        return HostKind::LinkLocal;
    return HostKind::Other;
}

HostKind classifyIpv6(const Ipv6 &a)
{
    const auto zeroUpTo = [&a](int n) {
        for (int i = 0; i < n; ++i)
            if (a[i] != 0)
                return false;
        return true;
    };
    const quint32 last4 = quint32(a[12]) << 24 | quint32(a[13]) << 16 | quint32(a[14]) << 8 | a[15];
    if (zeroUpTo(16))
        return HostKind::Unspecified;
    if (zeroUpTo(15) && a[15] == 1)
        return HostKind::Loopback;
    // ::ffff:a.b.c.d (mapped), ::a.b.c.d (the old compatible form) and 64:ff9b::a.b.c.d (NAT64)
    // all end up at the IPv4 address.
    const bool mapped = zeroUpTo(10) && a[10] == 0xff && a[11] == 0xff;
    const bool compatible = zeroUpTo(12);
    const bool nat64 = a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b &&
        std::all_of(a.begin() + 4, a.begin() + 12, [](quint8 b) { return b == 0; });
    if (mapped || compatible || nat64)
        return classifyIpv4(last4);
    if ((a[0] & 0xfe) == 0xfc || (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0))
        return HostKind::Private;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80)
        return HostKind::LinkLocal;
    return HostKind::Other;
}

int defaultPort(QStringView scheme)
{
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    return -1;
}

} // namespace

HostKind classify(QStringView host)
{
    if (host.isEmpty())
        return HostKind::Other;
    if (host.contains(u':')) {
        const std::optional<Ipv6> v6 = parseIpv6(host);
        return v6 ? classifyIpv6(*v6) : HostKind::Other;
    }
    if (endsInNumber(host)) {
        const std::optional<quint32> v4 = parseIpv4(host);
        return v4 ? classifyIpv4(*v4) : HostKind::Other;
    }
    QString name = host.toString().toLower();
    if (name.endsWith(u'.'))
        name.chop(1);
    // Browsers and resolvers send localhost and every name under it to the machine itself.
    if (name == u"localhost" || name.endsWith(u".localhost"))
        return HostKind::Loopback;
    return HostKind::Other;
}

bool isOnSearchHost(const QUrl &url, const QString &searchHost)
{
    const int urlDefault = defaultPort(url.scheme());
    if (urlDefault < 0 || searchHost.isEmpty())
        return false;
    const QUrl search(u"http://"_s + searchHost, QUrl::StrictMode);
    if (!search.isValid() || search.host().isEmpty() || url.host() != search.host())
        return false;
    const int port = search.port(80);
    const int urlPort = url.port(urlDefault);
    return port == 80 ? urlPort == urlDefault : urlPort == port;
}

std::optional<QString> searchHostFrom(QStringView text)
{
    // Anything but host and port (a scheme, user, path, query or fragment) would make a
    // different address of it, or be dropped silently.
    if (text.isEmpty() || text.endsWith(u':') || text.contains(u'/') || text.contains(u'@') ||
        text.contains(u'?') || text.contains(u'#'))
        return std::nullopt;
    const QUrl url(u"http://"_s + text.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() == 0)
        return std::nullopt;
    return text.toString();
}

std::optional<int> restrictedPort(QStringView searchHost)
{
    // Chromium's list (net/base/port_util.cc), as the engine Qt WebEngine 6.4 carries refuses
    // them; sorted, for the binary search.
    static constexpr std::array<int, 80> restricted{1, 7, 9, 11, 13, 15, 17, 19, 20, 21, 22, 23, 25, 37, 42,
        43, 53, 69, 77, 79, 87, 95, 101, 102, 103, 104, 109, 110, 111, 113, 115, 117, 119, 123, 135, 137, 139,
        143, 161, 179, 389, 427, 465, 512, 513, 514, 515, 526, 530, 531, 532, 540, 548, 554, 556, 563, 587,
        601, 636, 989, 990, 993, 995, 1719, 1720, 1723, 2049, 3659, 4045, 5060, 5061, 6000, 6566, 6665, 6666,
        6667, 6668, 6669, 6697, 10080};
    static_assert(std::is_sorted(restricted.begin(), restricted.end()));
    const int port = QUrl(u"http://"_s + searchHost.toString()).port(80);
    if (!std::binary_search(restricted.begin(), restricted.end(), port))
        return std::nullopt;
    return port;
}

QUrl emptyPage()
{
    return QUrl(u"about:blank"_s);
}

bool mainFrameMayShow(const QUrl &url, const QString &searchHost)
{
    if (url.scheme() == u"about")
        return url == emptyPage();
    return (url.scheme() == u"http" || url.scheme() == u"https") && isOnSearchHost(url, searchHost);
}

bool mayRequest(const QUrl &url, const QString &searchHost)
{
    return !isLocal(classify(url.host())) || isOnSearchHost(url, searchHost);
}

} // namespace AddressPolicy
