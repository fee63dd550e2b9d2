// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The navigation machine's events and actions in the words of the browser's load log
// (lumora.browser) and of the machine's table test.

#include "NavigationMachine.h"

#include "Overloaded.h"

using namespace Qt::StringLiterals;

namespace {

// Turns each event and action into one short line: a visitor picks the words by the alternative
// held, and the small name functions supply those for end kinds and timers. Nothing here changes
// the machine's state. Tickets are left out, so a line does not tell which look an answer belongs
// to.
QString kindName(NavigationEnd::Kind kind)
{
    switch (kind) {
    case NavigationEnd::Kind::Document:
        return u"document"_s;
    case NavigationEnd::Kind::Failed:
        return u"failed"_s;
    case NavigationEnd::Kind::TimedOut:
        return u"timed-out"_s;
    case NavigationEnd::Kind::Blocked:
        return u"blocked"_s;
    }
    return {};
}

} // namespace

// Arm, Cancel and TimerFired all take their word from here, so one timer can be followed by name
// through the log.
QString NavigationMachine::timerName(Timer timer)
{
    switch (timer) {
    case Timer::Watch:
        return u"watch"_s;
    case Timer::WatchSlowdown:
        return u"watch-slowdown"_s;
    case Timer::HungPage:
        return u"hung-page"_s;
    case Timer::Quiet:
        return u"quiet"_s;
    case Timer::LoadDeferral:
        return u"load-deferral"_s;
    case Timer::StatusWait:
        return u"status-wait"_s;
    case Timer::Settle:
        return u"settle"_s;
    case Timer::TimeLimit:
        return u"time-limit"_s;
    case Timer::ExpiryRead:
        return u"expiry-read"_s;
    }
    return {};
}

QString NavigationMachine::describe(const Action &action)
{
    // There is no catch-all lambda: a new kind of action does not compile until it has words here.
    return std::visit(
        Overloaded{
            [](const Load &a) { return u"load "_s + a.address.toString(); },
            [](const StopPage &) { return u"stop"_s; },
            [](const MarkSeen &) { return u"mark"_s; },
            [](const Read &a) { return a.asItStands ? u"read as it stands"_s : u"read"_s; },
            [](const RenewPage &) { return u"renew"_s; },
            [](const Refuse &) { return u"refuse"_s; },
            [](const Arm &a) { return u"arm %1 %2"_s.arg(timerName(a.timer)).arg(a.after.count()); },
            [](const Cancel &a) { return u"cancel "_s + timerName(a.timer); },
            [](const End &a) {
                const NavigationEnd &e = a.end;
                QString out = u"end "_s + kindName(e.kind);
                // Zero means that no status is known, so it is left out.
                if (e.httpStatus)
                    out += u" %1"_s.arg(e.httpStatus);
                // The error's domain is not printed. An Internal error with code 0, as set when
                // the renderer is gone and may not start over, leaves no error part at all.
                if (e.error.code)
                    out += u" error %1"_s.arg(e.error.code);
                // The text goes in whole and unescaped, so its own quotes and line breaks appear
                // as they are.
                if (!e.bodyText.isEmpty())
                    out += u" \""_s + e.bodyText + u'"';
                // Document and TimedOut ends carry an address too, but it is not shown for them.
                if (e.kind == NavigationEnd::Kind::Blocked || e.kind == NavigationEnd::Kind::Failed)
                    out += u" at "_s + e.address.toString();
                return out;
            },
        },
        action);
}

QString NavigationMachine::describe(const Event &event)
{
    return std::visit(
        Overloaded{
            [](const Navigate &e) { return u"navigate "_s + e.address.toString(); },
            [](const Stop &) { return u"stop"_s; },
            [](const LoadReport &e) {
                // Indexed by the enumerator's value: the words must keep the order of the Status
                // enumerators, and a new one needs its word here, or the index runs past the
                // array.
                static const char *const names[] = {"started", "succeeded", "stopped", "failed"};
                return u"load %1 %2 (%3 %4)"_s.arg(QLatin1StringView(names[int(e.status)]), e.url.toString())
                    .arg(int(e.error.domain))
                    .arg(e.error.code);
            },
            [](const Progress &) { return u"progress"_s; },
            [](const UrlChanged &e) { return u"url "_s + e.url.toString(); },
            [](const NavigationRequest &e) {
                // All three places are filled in one call, so percent signs in the address are not
                // taken for place markers.
                return u"request %1%2%3"_s.arg(e.url.toString(), e.ours ? u" (ours)"_s : QString(),
                    e.refused ? u" (refused)"_s : QString());
            },
            [](const MarkAnswer &) { return u"marked"_s; },
            [](const DocumentAnswer &e) {
                // The same rule holds here for the order of DocumentAnswer's Kind.
                static const char *const names[] = {"seen", "other", "loading", "read"};
                // Only the text's length in UTF-16 units is given; the text itself appears in the
                // line of the end that carries it.
                return u"answer %1 %2"_s.arg(QLatin1StringView(names[int(e.kind)])).arg(e.text.size());
            },
            [](const TimerFired &e) { return u"timer "_s + timerName(e.timer); },
            [](const RendererGone &) { return u"renderer gone"_s; },
        },
        event);
}
