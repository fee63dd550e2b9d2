// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "RobotCheck.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The host part of "host" or "host:port", in lower case.
QString hostName(QStringView searchHost)
{
    return QUrl(u"http://"_s + searchHost.toString()).host();
}

// Whether a host (as QUrl gives it) is an IP address: IPv6, or a last label of digits (no top-level
// domain is a number).
bool isAddress(const QString &host)
{
    if (host.contains(u':'))
        return true;
    const QStringView last = QStringView(host).mid(host.lastIndexOf(u'.') + 1);
    return !last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
}

// The site a host name belongs to: the name without its first label, when what remains still has
// two labels (www.baidu.com -> baidu.com); a name of two labels is a site itself.
QString siteOf(const QString &host)
{
    const qsizetype dot = host.indexOf(u'.');
    const QString rest = dot < 0 ? QString() : host.mid(dot + 1);
    return rest.contains(u'.') ? rest : host;
}

} // namespace

bool RobotCheck::isVerificationPage(const QUrl &address, QStringView title, QStringView searchHost)
{
    if (title.contains(TitleWords))
        return true;
    const QString path = address.path();
    if (path.contains(u"captcha"_s, Qt::CaseInsensitive) || path.contains(u"verify"_s, Qt::CaseInsensitive))
        return true;
    // Another host of the search site itself: the main frame may not go there, and the site
    // sends a lookup there only to check it.
    const QString host = address.host();
    const QString searchName = hostName(searchHost);
    // An address names a machine, not a site.
    if (host.isEmpty() || host == searchName || isAddress(searchName))
        return false;
    const QString site = siteOf(searchName);
    return host == site || host.endsWith(u'.' + site);
}
