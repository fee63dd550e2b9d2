// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QUrl>

// A server named in a sentence for the user.
namespace HostText {

// The host and port of an address as the user writes them: an IPv6 address in brackets, so that
// its port stands apart ("[::1]:8765", "127.0.0.1:8765", "www.example.com").
QString of(const QUrl &address);

} // namespace HostText
