// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "DocumentVerdict.h"

#include "AirQualityPassage.h"
#include "RobotCheck.h"

DocumentVerdict judgeDocument(
    const QUrl &address, QStringView title, QStringView text, QStringView searchHost)
{
    // A reading counts whatever the page's address or title says.
    if (!AirQualityPassage::cut(text).isEmpty())
        return DocumentVerdict::Reading;
    if (RobotCheck::isVerificationPage(address, title, searchHost))
        return DocumentVerdict::RobotCheck;
    return DocumentVerdict::Nothing;
}
