// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QStatusBar>
#include <QString>
#include <QStringList>

#include <functional>

class QToolButton;

// The window's status bar: one sentence, with the actions that go with it beside it.
//
// The sentence stays whole as the status bar's message (currentMessage()); only what is painted
// is shortened when the bar is too narrow for it, with "…" in the middle of a part the caller
// names (a city, an address), never at the end, where the sentence says what happened. A
// shortened sentence shows whole in the tooltip.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // A button beside the sentence: keyboard-reachable (Tab), its label also its name for
    // screen readers. It goes with its sentence.
    struct Action
    {
        QString label;
        std::function<void()> trigger;
    };

    explicit StatusBar(QWidget *parent = nullptr);

    // Shows the sentence, or nothing when it is empty. When it does not fit, the parts named in
    // `shortenable` that it holds are shortened in their middles, in that order, then to "…".
    // `kept` (an index and its level) is never shortened: when the sentence still does not fit,
    // what follows it is cut at the end. `detail`, when given, says more than the sentence has
    // room for: it is shown in the tooltip, below the sentence.
    void showSentence(const QString &sentence, const QStringList &shortenable = {},
        const QList<Action> &actions = {}, const QString &detail = {}, const QString &kept = {});
    // The tooltip the sentence has: none when it is painted whole and has no detail.
    QString toolTipText() const;

    // The sentence as painted: the whole one, or the shortened one when it does not fit.
    QString paintedSentence() const;
    // The buttons of the sentence's actions, in the order given.
    QList<QToolButton *> actionButtons() const { return m_buttons; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect sentenceRect() const;
    void placeActions();
    void removeActions();

    QString m_sentence; // the one shown last through showSentence()
    QStringList m_shortenable; // the parts of it that may be shortened, in order
    QString m_kept; // the part of it that stays whole
    QString m_detail;
    QList<QToolButton *> m_buttons;
};
