// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "NetworkPlugin.h"

#include "NetworkTransport.h"

#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

// The authorities of the file SSL_CERT_FILE names, trusted beside the system's, as OpenSSL's own
// tools, curl and Python take them: a network whose proxy or platform mirror has its own
// authority, or a test's server on this machine. Certificates are checked all the same.
void trustCertificateFile()
{
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(file, QSsl::Pem);
    if (authorities.isEmpty())
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(tls);
}

} // namespace

std::unique_ptr<HttpTransport> NetworkPlugin::create()
{
    static const bool trusted = (trustCertificateFile(), true);
    Q_UNUSED(trusted);
    return std::make_unique<NetworkTransport>();
}
