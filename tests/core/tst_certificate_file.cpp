// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CertificateFile.h"
#include "StationServer.h"

#include <QSslConfiguration>
#include <QTest>

// The authorities of SSL_CERT_FILE, as the HTTP plugin trusts them before its first HTTPS request.
class TestCertificateFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trustedBesideTheSystems();
};

void TestCertificateFile::trustedBesideTheSystems()
{
    // A file of a network's own authority, as a user behind a proxy or mirror of their own names
    // it: that authority is trusted, and so is every one the system trusts, which the services'
    // own certificates are signed by.
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    if (system.isEmpty())
        QSKIP("this system trusts no authority");
    qputenv("SSL_CERT_FILE", StationServer::trustedCertificateFile().toLocal8Bit());
    CertificateFile::trustOnce();
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    QVERIFY(trusted.contains(StationServer::trustedCertificate()));
    for (const QSslCertificate &authority : system)
        QVERIFY2(trusted.contains(authority), qPrintable(authority.subjectDisplayName()));
}

QTEST_GUILESS_MAIN(TestCertificateFile)
#include "tst_certificate_file.moc"
