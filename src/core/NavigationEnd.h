// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

// How one navigation of the hidden browser ended. Every navigation that is not overtaken by a
// newer one ends exactly once, in one of these ways.
struct NavigationEnd
{
    enum class Kind {
        // The navigation's own document was read; bodyText holds its visible text (empty when it
        // has no body). A document that answered with an HTTP error status is still a document.
        Document,
        // The engine gave up on the address without a document: `error` says why.
        Failed,
        // The time limit passed before the navigation ended. bodyText holds the text of its own
        // document as it stood then, if the page showed one (it may never finish loading).
        TimedOut,
        // The search site sent the navigation to a page that checks whether a person is asking
        // (a robot check); `address` is that page's. The page was never loaded into the main frame
        // if it is on another host.
        Blocked,
    };

    // What the engine said when a load went wrong, in its own terms.
    struct Error
    {
        enum class Domain { None, Internal, Connection, Certificate, Http, Ftp, Dns, HttpStatus };
        Domain domain = Domain::None;
        // Chromium's net error number (negative), or the HTTP status in Domain::HttpStatus.
        int code = 0;
    };

    Kind kind = Kind::Document;
    QString bodyText;
    // The HTTP status the document came with; 0 when the engine did not say.
    int httpStatus = 0;
    // For Failed, and for a Document whose load then broke off: what went wrong, and where.
    Error error;
    QUrl address;
    // The time limit the navigation ran under (what TimedOut means in seconds).
    std::chrono::milliseconds timeLimit{0};
};
