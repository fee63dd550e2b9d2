// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

// The addresses the program opens. Every value that comes from the user or from a control is
// percent-encoded as a query value, so it can never change the address around it.
namespace LinkAddresses {

inline constexpr QStringView SearchPhrase = u"空气质量指数";

// http://<host>/s?wd=<city>空气质量指数
QUrl search(const QString &host, QStringView city);

// http://<host>/?qq=<productCode><version>
QUrl update(const QString &host, QStringView productCode, QStringView version);

// http://<host>/Links/Go.asp?ID=MjU
QUrl advertisement(const QString &host);

} // namespace LinkAddresses
