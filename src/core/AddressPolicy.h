// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// Where the hidden page may go. Its scripts come from a public web page, so nothing it loads may
// reach the user's own machine or network, and its main frame shows the search host's pages only.
//
// Only what an address says literally can be judged here: a name that resolves to such an
// address (a name in /etc/hosts, a public name that a DNS server answers with 127.0.0.1 or
// 192.168.x.x, "DNS rebinding") passes as any other name. The engine resolves names itself,
// after the request has been judged.
namespace AddressPolicy {

enum class HostKind {
    Other, // a public address, or a name whose address is not known here
    Loopback, // the machine itself: 127.0.0.0/8, ::1, localhost and *.localhost
    Private, // 10/8, 172.16/12, 192.168/16, fc00::/7 (and the old site-local fec0::/10)
    LinkLocal, // 169.254/16, fe80::/10
    Unspecified, // 0.0.0.0/8 and ::, which reach the machine itself
};

// Classifies a host as a URL carries it: a name, an IPv4 address in any of the forms browsers
// accept (127.1, 0x7f000001, 2130706433), or an IPv6 address with or without brackets. An
// IPv6 address that carries an IPv4 one (::ffff:127.0.0.1, ::127.0.0.1, 64:ff9b::/96) is
// judged by the IPv4 address.
HostKind classify(QStringView host);

inline bool isLocal(HostKind kind)
{
    return kind != HostKind::Other;
}

// Whether the address is on the search host (host or host:port, as LinkAddresses::search
// takes it): http or https, or their WebSocket forms, at exactly that host and port. A host
// given without a port (or with port 80) means http on 80 and https on 443, so that the
// search site's own move from http to https stays on it.
bool isOnSearchHost(const QUrl &url, const QString &searchHost);

// The search host a user gives (on the command line): a host name, an IPv4 address or a
// bracketed IPv6 address, with an optional port from 1 to 65535, and nothing else. None when the
// text is not one.
std::optional<QString> searchHostFrom(QStringView text);

// The search host's port when the browser engine refuses to load anything from it: Chromium's
// "restricted ports", other protocols' well-known ports (SMTP's 25, X11's 6000, IRC's 6667 …)
// that a web page must not be able to talk to. A search host on one could never answer; the
// engine ends such a load with its own error. None when the port may be used.
std::optional<int> restrictedPort(QStringView searchHost);

// The empty page the hidden browser parks on between lookups.
QUrl emptyPage();

// Whether the hidden page's main frame may show the address: the search host's http and https
// pages, and the empty page.
bool mainFrameMayShow(const QUrl &url, const QString &searchHost);

// Whether the engine may send a request (of any kind: page, frame, script, fetch, WebSocket,
// picture, beacon) to the address: anything not named by a local address, and the search host.
bool mayRequest(const QUrl &url, const QString &searchHost);

} // namespace AddressPolicy
