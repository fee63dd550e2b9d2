// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LinkAddresses.h"

using namespace Qt::StringLiterals;

namespace LinkAddresses {

static QUrl withQueryValue(const QString &host, const QString &path, QStringView key, QStringView value)
{
    QUrl url(u"http://"_s + host + path);
    // QUrlQuery would leave "+" alone, which servers read as a space: encode everything that is
    // not unreserved instead.
    url.setQuery(key.toString() + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value.toString())),
        QUrl::StrictMode);
    return url;
}

QUrl search(const QString &host, QStringView city)
{
    QString value = city.toString();
    value += SearchPhrase;
    return withQueryValue(host, u"/s"_s, u"wd", value);
}

QUrl update(const QString &host, QStringView productCode, QStringView version)
{
    QString value = productCode.toString();
    value += version;
    return withQueryValue(host, u"/"_s, u"qq", value);
}

QUrl advertisement(const QString &host)
{
    return withQueryValue(host, u"/Links/Go.asp"_s, u"ID", u"MjU");
}

} // namespace LinkAddresses
