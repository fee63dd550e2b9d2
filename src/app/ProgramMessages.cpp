// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ProgramMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

// Replaces Qt's message output for the whole process with a filter on category and severity.
void ownOnly(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The seven characters include the dot: "lumora.net" passes, "lumora" alone does not, and a
    // null category counts as foreign.
    const bool ours = context.category && qstrncmp(context.category, "lumora.", 7) == 0;
    if (!ours && type != QtFatalMsg)
        return;
    const QByteArray line = "lumora: " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

namespace ProgramMessages {

void keepOnlyOwn()
{
    qInstallMessageHandler(ownOnly);
}

} // namespace ProgramMessages
