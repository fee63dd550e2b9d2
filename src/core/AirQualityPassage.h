// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>

// Cuts the air-quality reading out of a search page's visible text.
namespace AirQualityPassage {

inline constexpr QStringView Noise = u"_PM2.5监测网";
inline constexpr QStringView StartLabel = u"空气质量指数："; // ends in a full-width colon
inline constexpr QStringView EndLabel = u"数据来源："; // ends in a full-width colon
inline constexpr QStringView AcceptPattern = u"*空气质量指数*";

// Removes every code unit <= 32 (spaces, tabs, line breaks, other controls) from both ends.
QStringView trimControls(QStringView text);

// The passage the lookup reports for a page text, or an empty string when the page holds none:
// the noise is removed in one left-to-right pass; the text then runs from the first start label
// (nothing when there is none) up to, not including, the first end label after that (nothing
// when there is none), trimmed; and it must contain the phrase "空气质量指数".
QString cut(QStringView pageText);

} // namespace AirQualityPassage
