// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// libFuzzer target: AddressPolicy against a reference of its own, for arbitrary hosts and URLs.
// The reference reads addresses with other parsers: the C library's inet_aton for IPv4 in the
// forms browsers accept (127.1, 0x7f000001, 0177.0.0.1), QHostAddress for IPv6 (zones and IPv4
// inside included), and judges them with QHostAddress's isLoopback, isLinkLocal and isInSubnet.
// Wherever the reference reads an address, the policy must put it in the same kind, and agree on
// whether a request to it may leave. A name the reference cannot read is the policy's alone.
//
// Input: the first byte chooses what the rest is (bit 0: a host, or a URL) and the search host
// (bits 1-2); the rest is UTF-8.

#include "AddressPolicy.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

using AddressPolicy::HostKind;

namespace {

const char *kindName(HostKind kind)
{
    switch (kind) {
    case HostKind::Other:
        return "Other";
    case HostKind::Loopback:
        return "Loopback";
    case HostKind::Private:
        return "Private";
    case HostKind::LinkLocal:
        return "LinkLocal";
    case HostKind::Unspecified:
        return "Unspecified";
    }
    return "?";
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool inSubnet(const QHostAddress &address, const char *subnet)
{
    return address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)));
}

HostKind referenceIpv4(quint32 value)
{
    const QHostAddress a(value);
    if (inSubnet(a, "0.0.0.0/8"))
        return HostKind::Unspecified;
    if (a.isLoopback())
        return HostKind::Loopback;
    if (inSubnet(a, "10.0.0.0/8") || inSubnet(a, "172.16.0.0/12") || inSubnet(a, "192.168.0.0/16"))
        return HostKind::Private;
    if (a.isLinkLocal())
        return HostKind::LinkLocal;
    return HostKind::Other;
}

HostKind referenceIpv6(const QHostAddress &a)
{
    const Q_IPV6ADDR bytes = a.toIPv6Address();
    const quint32 last4 =
        quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 | bytes[15];
    if (a.isEqual(QHostAddress(QHostAddress::AnyIPv6), QHostAddress::StrictConversion))
        return HostKind::Unspecified;
    if (a.isEqual(QHostAddress(QHostAddress::LocalHostIPv6), QHostAddress::StrictConversion))
        return HostKind::Loopback;
    // An IPv6 address that carries an IPv4 one reaches that IPv4 address.
    bool mapped = false;
    a.toIPv4Address(&mapped);
    if (mapped || inSubnet(a, "::/96") || inSubnet(a, "64:ff9b::/96"))
        return referenceIpv4(last4);
    if (inSubnet(a, "fc00::/7") || inSubnet(a, "fec0::/10"))
        return HostKind::Private;
    if (a.isLinkLocal())
        return HostKind::LinkLocal;
    return HostKind::Other;
}

// The kind of a host that the reference can read as an address; none for a name, or for a
// spelling neither parser takes.
std::optional<HostKind> referenceKind(QString host)
{
    if (host.contains(u':')) {
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        // QHostAddress reads a C string and would stop at a NUL, or pass over white space: only
        // the characters of an address go to it, and anything but control characters as a zone.
        const qsizetype zone = host.indexOf(u'%');
        for (qsizetype i = 0; i < host.size(); ++i) {
            const QChar c = host.at(i);
            const bool allowed = zone >= 0 && i > zone ? c.unicode() > 32 && c.unicode() != 127
                                                       : isHexDigit(c) || c == u':' || c == u'.';
            if (!allowed)
                return std::nullopt;
        }
        // Qt 6.4's QHostAddress also takes more than eight groups, or eight and a "::", which no
        // URL parser does (a dotted quad at the end counts as two groups).
        const QStringView groups = QStringView(host).left(zone >= 0 ? zone : host.size());
        const auto parts = groups.split(u':', Qt::SkipEmptyParts);
        const qsizetype count = parts.size() + (!parts.isEmpty() && parts.last().contains(u'.'));
        if (count > (groups.contains(u"::") ? 7 : 8))
            return std::nullopt;
        QHostAddress address;
        if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        return referenceIpv6(address);
    }
    // inet_aton reads what browsers read, save the one trailing dot they allow; it stops at
    // white space, which is not part of a host.
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.isEmpty())
        return std::nullopt;
    for (const QChar c : std::as_const(host))
        if (!isHexDigit(c) && c != u'x' && c != u'X' && c != u'.')
            return std::nullopt;
    in_addr address{};
    if (inet_aton(host.toLatin1().constData(), &address) == 0)
        return std::nullopt;
    return referenceIpv4(ntohl(address.s_addr));
}

int schemePort(const QString &scheme)
{
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    return -1;
}

// The search host as the program takes it (host or host:port): an address there is the page's
// way home, and only exactly there.
bool referenceOnSearchHost(const QUrl &url, const QString &searchHost)
{
    const int urlDefault = schemePort(url.scheme());
    if (urlDefault < 0 || searchHost.isEmpty())
        return false;
    const QUrl search(u"http://"_s + searchHost, QUrl::StrictMode);
    if (search.host().isEmpty() || search.host() != url.host())
        return false;
    const int wanted = search.port() < 0 || search.port() == 80 ? urlDefault : search.port();
    return url.port(urlDefault) == wanted;
}

[[noreturn]] void fail(
    const char *what, const QString &input, const QString &host, HostKind policy, HostKind reference)
{
    std::fprintf(stderr, "address policy: %s\ninput: %s\nhost: %s\npolicy: %s, reference: %s\n", what,
        qPrintable(input), qPrintable(host), kindName(policy), kindName(reference));
    std::abort();
}

void checkHost(const QString &input, const QString &host)
{
    const HostKind policy = AddressPolicy::classify(host);
    const std::optional<HostKind> reference = referenceKind(host);
    if (reference && *reference != policy)
        fail("the policy and the reference put the host in different kinds", input, host, policy, *reference);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const QString searchHosts[] = {
        u"www.baidu.com"_s, u"127.0.0.1:8765"_s, u"[::1]:8080"_s, u"192.168.1.10"_s};
    const QString searchHost = searchHosts[(data[0] >> 1) & 3];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    if (!(data[0] & 1)) {
        checkHost(text, text);
        return 0;
    }
    const QUrl url(text);
    const QString host = url.host();
    checkHost(text, host);
    const std::optional<HostKind> reference = referenceKind(host);
    if (!reference)
        return 0;
    const bool policyMay = AddressPolicy::mayRequest(url, searchHost);
    const bool referenceMay = *reference == HostKind::Other || referenceOnSearchHost(url, searchHost);
    if (policyMay != referenceMay)
        fail(policyMay ? "the policy lets a request leave that the reference keeps"
                       : "the policy keeps a request that the reference lets leave",
            text, host, AddressPolicy::classify(host), *reference);
    return 0;
}
