// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "RequestGuard.h"

#include "AddressPolicy.h"

#include <QLoggingCategory>

// Judges each request by its address and the current search host, and cancels those AddressPolicy
// refuses.
Q_LOGGING_CATEGORY(lcGuard, "lumora.guard", QtWarningMsg)

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Returning with info untouched lets the request go on unchanged.
    if (AddressPolicy::mayRequest(info.requestUrl(), m_searchHost))
        return;
    qCDebug(lcGuard) << "blocked" << info.resourceType() << info.requestUrl();
    info.block(true);
}
