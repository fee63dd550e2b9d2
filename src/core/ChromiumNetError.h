// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// Chromium's net error numbers (net/base/net_error_list.h) that the program tells apart: the
// navigation machine for a load abandoned or redirected too often, the outcome's sentence for
// the rest.
namespace ChromiumNetError {

// A load abandoned: stopped, or replaced by another load.
constexpr int Aborted = -3;
constexpr int TimedOut = -7;
constexpr int ConnectionClosed = -100;
constexpr int ConnectionReset = -101;
constexpr int ConnectionRefused = -102;
constexpr int ConnectionAborted = -103;
constexpr int ConnectionFailed = -104;
constexpr int NameNotResolved = -105;
constexpr int InternetDisconnected = -106;
constexpr int AddressUnreachable = -109;
constexpr int ConnectionTimedOut = -118;
constexpr int NameResolutionFailed = -137;
constexpr int FirstCertificateError = -299; // -200 to -299: certificate errors
constexpr int LastCertificateError = -200;
// A load redirected too often; Chromium gives up only after 20.
constexpr int TooManyRedirects = -310;
constexpr int UnsafePort = -312;
constexpr int EmptyResponse = -324;

} // namespace ChromiumNetError
