// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "HostText.h"

using namespace Qt::StringLiterals;

// Builds the text from QUrl's parts: host() gives an IPv6 address without brackets, and port() is
// -1 when none is given.
QString HostText::of(const QUrl &address)
{
    const QString host = address.host().contains(u':') ? u"[%1]"_s.arg(address.host()) : address.host();
    return address.port() < 0 ? host : u"%1:%2"_s.arg(host, QString::number(address.port()));
}
