// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CertificateFile.h"

#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>

using namespace Qt::StringLiterals;

namespace {

// Debian's bundle of the system's authorities, under the names OpenSSL and distributions give it.
bool isSystemBundle(const QString &file)
{
    const QString path = QFileInfo(file).canonicalFilePath();
    for (const QString &bundle : {u"/etc/ssl/certs/ca-certificates.crt"_s, u"/usr/lib/ssl/cert.pem"_s})
        if (!path.isEmpty() && path == QFileInfo(bundle).canonicalFilePath())
            return true;
    return false;
}

void trust()
{
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (file.isEmpty() || isSystemBundle(file))
        return;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(file, QSsl::Pem);
    if (authorities.isEmpty())
        return;
    // Authorities set by hand take the place of those Qt would load from the system's folders as
    // it needs them, so the system's are set too: the file's are trusted beside them, not instead.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslConfiguration::systemCaCertificates());
    tls.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(tls);
}

} // namespace

void CertificateFile::trustOnce()
{
    static const bool trusted = (trust(), true);
    Q_UNUSED(trusted);
}
