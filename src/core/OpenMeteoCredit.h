// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>
#include <QTime>

// What Open-Meteo's figures are and whose, in the words every place that shows them uses: a
// model's estimate, not a station's reading, credited as the data's licence (CC BY 4.0) asks.
namespace OpenMeteoCredit {

inline constexpr QStringView Site = u"Open-Meteo.com";
inline constexpr QStringView SiteAddress = u"https://open-meteo.com/";
inline constexpr QStringView Licence = u"CC BY 4.0";
// The model the figures come from.
inline constexpr QStringView Model = u"CAMS";
inline constexpr QStringView Estimate = u"模型估算";

// "Open-Meteo 模型估算": where a reading came from, in brief.
QString estimate();
// "Open-Meteo 模型估算，12:00": the same, for the hour the figures are for.
QString estimateAt(QTime hour);
// The credit under the trend's chart: "数据：Open-Meteo.com（CAMS 模型估算）", the site a link
// in rich text, or plain for screen readers.
QString trendCredit(bool richText);
// The credit on the window's about tab, with the site a link and the licence named.
QString windowCredit();
// What screen readers are told the window's credit is: "数据来源：Open-Meteo.com".
QString windowCreditName();

} // namespace OpenMeteoCredit
