// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// The authorities of the file SSL_CERT_FILE names, trusted beside the system's, as OpenSSL's own
// tools, curl and Python take them: a network whose proxy or platform mirror has its own
// authority, or a test's server on this machine. Certificates are checked all the same.
namespace CertificateFile {

// Reads the file once per process, before the first HTTPS request: reading a whole bundle costs a
// tenth of a second, which a plain HTTP request should not pay. A file that is the system's own
// bundle, trusted already, is not read again.
void trustOnce();

} // namespace CertificateFile
