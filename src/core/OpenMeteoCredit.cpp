// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "OpenMeteoCredit.h"

using namespace Qt::StringLiterals;

namespace OpenMeteoCredit {

namespace {

// Puts the credit wordings together from the header's constants, so that site, model and licence
// are spelled in one place; siteLink() gives the HTML anchor that the rich-text forms share.
QString siteLink()
{
    return u"<a href=\"%1\">%2</a>"_s.arg(SiteAddress, Site);
}

} // namespace

QString estimate()
{
    return u"Open-Meteo %1"_s.arg(Estimate);
}

QString estimateAt(QTime hour)
{
    return u"Open-Meteo %1，%2"_s.arg(Estimate, hour.toString(u"HH:mm"_s));
}

QString trendCredit(bool richText)
{
    // Site is a view, so toString() gives both branches the type QString.
    return u"数据：%1（%2 %3）"_s.arg(richText ? siteLink() : Site.toString(), Model, Estimate);
}

QString windowCredit()
{
    return u"第二数据来源：%1<br>%2 %3，按 %4 使用"_s.arg(siteLink(), Model, Estimate, Licence);
}

QString windowCreditName()
{
    return u"数据来源：%1"_s.arg(Site);
}

} // namespace OpenMeteoCredit
