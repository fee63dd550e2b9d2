// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringView>
#include <QUrl>

// Whether the search site answered a lookup with a check that a person, not a robot, is asking.
// A search site that takes the hidden page for a robot sends it to a verification page: another
// host of its own site (www.baidu.com sends it to wappass.baidu.com/static/captcha/…), or a page
// whose address or title plainly asks for verification.
namespace RobotCheck {

inline constexpr QStringView TitleWords = u"安全验证";

// Whether the main frame, on `searchHost` (host or host:port), was sent to a verification page
// at `address`; `title` is the page's title when it has been seen, else empty.
bool isVerificationPage(const QUrl &address, QStringView title, QStringView searchHost);

} // namespace RobotCheck
