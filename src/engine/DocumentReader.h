// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

class QVariant;
class QWebEngineScript;

// How the browser reads the document its page shows and marks it seen.
//
// A script of the program's own world would be out of the page's reach, but the renderer makes a
// second script context for it in every document it runs in. So the program's script runs in the
// page's world instead, in every document as it is created, before any of the page's scripts: it
// keeps the engine's own accessors for all it reads, keeps the mark to itself, and leaves one
// function behind, under a name and answering only to a key that are both made up anew for every
// run of the program. The page's scripts can neither redefine what it reads, nor call it, nor see
// or set the mark.
//
// A document that was made without the script (the empty document a new page starts with, made
// before the profile's scripts reach its renderer) answers "absent"; for it, the same reader is set up
// and asked in the program's own world.
class DocumentReader
{
public:
    DocumentReader();

    // The script to run in every document of the main frame as it is created.
    QWebEngineScript script() const;

    // For the page's world: reads the document and marks it in one step, answering
    // ['seen'], ['other'], ['loading'] or ['read', text, title, refresh delay in ms or -1].
    QString read(bool webPage, bool asItStands) const;
    // For the page's world: marks the document seen.
    QString mark() const;
    // Whether the document answered read() or mark() without the reader.
    static bool absent(const QVariant &answer);
    // read() or mark() for the program's own world, where the reader is set up in a document
    // that was made without it.
    QString inOwnWorld(const QString &asked) const;

private:
    QString m_name;
    QString m_key;
};
