// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CertificateFile.h"

#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>

using namespace Qt::StringLiterals;

namespace {

// Debian's bundle of the system's authorities, under the names OpenSSL and distributions give it.
const QString SystemBundles[] = {u"/etc/ssl/certs/ca-certificates.crt"_s, u"/usr/lib/ssl/cert.pem"_s};

bool isSystemBundle(const QString &file)
{
    const QString path = QFileInfo(file).canonicalFilePath();
    for (const QString &bundle : SystemBundles)
        if (!path.isEmpty() && path == QFileInfo(bundle).canonicalFilePath())
            return true;
    return false;
}

// The system's authorities: its bundle, read in one go, or else every file of its certificate
// folders as Qt reads them (several times slower: each authority is there under two names).
QList<QSslCertificate> systemAuthorities()
{
    for (const QString &bundle : SystemBundles)
        if (const QList<QSslCertificate> read = QSslCertificate::fromPath(bundle, QSsl::Pem); !read.isEmpty())
            return read;
    return QSslConfiguration::systemCaCertificates();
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
    tls.addCaCertificates(systemAuthorities());
    tls.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(tls);
}

} // namespace

void CertificateFile::trustOnce()
{
    static const bool trusted = (trust(), true);
    Q_UNUSED(trusted);
}
