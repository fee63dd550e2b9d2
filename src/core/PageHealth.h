// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QtGlobal>

// The hidden page's own health, apart from where its navigation goes: whether it has had a
// renderer and shown documents, whether its last document was large enough to give the renderer
// up for, whether it has answered anything since the navigation began (a page that does not is
// hung), and whether the navigation has already started over once in a new page. The navigation
// machine tells it what happened and asks it what the page is like; the actions (a new page, the
// hung-page timer) stay the machine's.
class PageHealth
{
public:
    // What the page itself is like, from one navigation to the next.
    enum class Condition {
        Fresh, // it has had no renderer yet: there is nothing to mark or ask
        Used, // it has shown documents
        Heavy, // its last document was very large: the next navigation gets a new page
    };
    // Whether the page has answered anything since the navigation began.
    enum class Answer { NotAsked, Awaited, Answered };
    // How many times the navigation has started over in a new page after its renderer went.
    enum class Attempt { First, Again };

    Condition condition() const { return m_condition; }
    Answer answer() const { return m_answer; }
    // Whether an answer of the page's, asked with `ticket`, comes from the current page: every
    // question has a ticket, and one older than the page's first is the old page's.
    bool isOfThisPage(quint64 ticket) const { return ticket >= m_firstTicket; }
    // Whether the page owes an answer it was asked for when the navigation began.
    bool awaited() const { return m_answer == Answer::Awaited; }

    // A new page in place of the old one: its first question will have `firstTicket`.
    void renewed(quint64 firstTicket)
    {
        m_condition = Condition::Fresh;
        m_firstTicket = firstTicket;
    }
    // A navigation begins: its first attempt, nothing asked yet. True when the page has shown
    // documents and is to be asked for an answer now (the mark), which it then owes.
    bool navigationBegins()
    {
        m_attempt = Attempt::First;
        m_answer = Answer::NotAsked;
        if (m_condition != Condition::Used)
            return false;
        m_answer = Answer::Awaited;
        return true;
    }
    // The engine reported a load: the page has a renderer.
    void loadReported()
    {
        if (m_condition == Condition::Fresh)
            m_condition = Condition::Used;
    }
    // The page answered; true when that was the answer it owed.
    bool answered()
    {
        if (m_answer != Answer::Awaited)
            return false;
        m_answer = Answer::Answered;
        return true;
    }
    // The navigation starts over in a new page: nothing is owed by it yet.
    void startsOver(quint64 firstTicket)
    {
        renewed(firstTicket);
        m_answer = Answer::NotAsked;
    }
    // The renderer went mid-navigation: true when the navigation may start over (once).
    bool mayStartOver()
    {
        if (m_attempt != Attempt::First)
            return false;
        m_attempt = Attempt::Again;
        return true;
    }
    // The navigation ended on a document this large that the renderer is to be given up.
    void heavyDocument() { m_condition = Condition::Heavy; }

private:
    Condition m_condition = Condition::Fresh;
    Answer m_answer = Answer::NotAsked;
    Attempt m_attempt = Attempt::First;
    quint64 m_firstTicket = 1;
};
