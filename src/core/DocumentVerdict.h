// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringView>
#include <QUrl>

// What a document the hidden page read holds, by the program's text rules: an air-quality reading
// (AirQualityPassage), else the search site's robot check (RobotCheck), else nothing the lookup
// can use. The navigation machine is handed the verdict with the document and decides only where
// the navigation goes from there; the rules stay in the core, out of the engine plugin, which is
// given this judge by the program (BrowserEngine::Events::judge).
enum class DocumentVerdict {
    Nothing,
    Reading,
    RobotCheck,
};

// The verdict on the document at `address`, with its title and body text, on the main frame of a
// page that shows `searchHost` (host or host:port); with no title and text, on an address the page
// is sent to.
DocumentVerdict judgeDocument(
    const QUrl &address, QStringView title, QStringView text, QStringView searchHost);
