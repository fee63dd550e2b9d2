// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "DocumentReader.h"

#include <QRandomGenerator>
#include <QVariant>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;

namespace {

// Hard to guess: drawn from the system's random source.
QString randomHex(int bytes)
{
    QByteArray drawn(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(drawn.data()), bytes / 4);
    return QString::fromLatin1(drawn.toHex());
}

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

const QString Absent = u"absent"_s;

// In the page's world, everything the reader uses is taken before the page's scripts run, from the engine's
// own prototypes; `document` and `location` and the location's parts are the window's own and cannot be
// redefined. The window keeps its reader if it outlives a document (the empty document a frame starts with is
// followed by the first page of the same origin in the same window), so the mark is kept for each document,
// not for the window.
const QString ReaderSource = uR"((function () {
    'use strict';
    var win = window, key = '%2', apply = Reflect.apply, number = parseFloat, round = Math.round;
    function getter(prototype, name) { return Object.getOwnPropertyDescriptor(prototype, name).get; }
    var seen = new WeakSet(), has = WeakSet.prototype.has, add = WeakSet.prototype.add,
        readyState = getter(Document.prototype, 'readyState'), body = getter(Document.prototype, 'body'),
        title = getter(Document.prototype, 'title'), select = Document.prototype.querySelector,
        content = getter(HTMLMetaElement.prototype, 'content'), text = getter(HTMLElement.prototype, 'innerText');
    function reader(given, markOnly, webPage, asItStands) {
        if (given !== key) return null;
        var d = win.document, protocol = win.location.protocol;
        if (markOnly) { apply(add, seen, [d]); return 0; }
        if (apply(has, seen, [d])) return ['seen'];
        if ((protocol === 'http:' || protocol === 'https:') !== webPage) return ['other'];
        if (apply(readyState, d, []) !== 'complete' && !asItStands) return ['loading'];
        apply(add, seen, [d]);
        var b = apply(body, d, []), refresh = -1, m = apply(select, d, ['meta[http-equiv="refresh" i]']);
        if (m) { var s = number(apply(content, m, [])); if (s >= 0) refresh = round(s * 1000); }
        return ['read', b ? apply(text, b, []) : '', apply(title, d, []), refresh];
    }
    try { Object.defineProperty(win, '%1', {value: reader}); } catch (e) {}
})())"_s;

} // namespace

DocumentReader::DocumentReader()
    : m_name(u"_"_s + randomHex(8))
    , m_key(randomHex(16))
{ }

QWebEngineScript DocumentReader::script() const
{
    QWebEngineScript script;
    script.setName(u"lumora-reader"_s);
    script.setSourceCode(ReaderSource.arg(m_name, m_key));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString DocumentReader::read(bool webPage, bool asItStands) const
{
    return u"typeof %1 === 'function' ? %1('%2', false, %3, %4) : '%5'"_s.arg(
        m_name, m_key, flag(webPage), flag(asItStands), Absent);
}

QString DocumentReader::mark() const
{
    return u"typeof %1 === 'function' ? %1('%2', true) : '%3'"_s.arg(m_name, m_key, Absent);
}

bool DocumentReader::absent(const QVariant &answer)
{
    return answer.typeId() == QMetaType::QString && answer.toString() == Absent;
}

QString DocumentReader::inOwnWorld(const QString &asked) const
{
    // The same reader, set up in the program's world of the document on first use there.
    return ReaderSource.arg(m_name, m_key) + u";\n"_s + asked;
}
