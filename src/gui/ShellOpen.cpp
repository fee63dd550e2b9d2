// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ShellOpen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

void ShellOpen(const QUrl &address, const OpenRefused &refused)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener, asked directly: Qt only knows whether it started, not whether it
    // found a browser (xdg-open ends with status 3 or 4 when it did not).
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(address) && refused)
            refused();
        return;
    }
    // Without a parent: the opener may run as long as the browser it starts, and must outlive
    // the program rather than be ended with it.
    auto *process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, [process, refused](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && refused)
            refused();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, [process, refused](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (refused)
            refused();
        process->deleteLater();
    });
    process->start(opener, {address.toString(QUrl::FullyEncoded)});
#else
    if (!QDesktopServices::openUrl(address) && refused)
        refused();
#endif
}
