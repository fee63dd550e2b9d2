// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "StatusBar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>

using namespace Qt::StringLiterals;

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    // Actions belong to their sentence: whoever replaces or clears it takes them away.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (message != m_sentence)
            removeActions();
    });
}

void StatusBar::showSentence(const QString &sentence, const QStringList &shortenable,
    const QList<Action> &actions, const QString &detail, const QString &kept)
{
    removeActions();
    m_sentence = sentence;
    m_detail = detail;
    m_kept = sentence.contains(kept) ? kept : QString();
    m_shortenable.clear();
    for (const QString &part : shortenable) {
        if (!part.isEmpty() && sentence.contains(part) && !m_shortenable.contains(part))
            m_shortenable.append(part);
    }
    if (sentence.isEmpty()) {
        clearMessage();
        return;
    }
    for (const Action &action : actions) {
        auto *button = new QToolButton(this);
        button->setText(action.label);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Without a frame until the pointer is on it: the link colour says it can be pressed.
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
        button->setPalette(palette);
        connect(button, &QToolButton::clicked, this, action.trigger);
        button->show();
        m_buttons.append(button);
    }
    placeActions();
    showMessage(sentence);
}

void StatusBar::placeActions()
{
    // Placed by hand, not by the status bar's layout, which keeps a line's room above its widgets:
    // there they would sit lower than the sentence and reach the window's bottom edge. At the
    // right, in the order given, each centred on the sentence's line with a pixel clear of the
    // bar's edges.
    int right = width() - 2;
    for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
        QToolButton *button = *it;
        const QSize hint = button->sizeHint();
        const int buttonHeight = qMin(hint.height(), height() - 4);
        right -= hint.width();
        button->setGeometry(right, (height() - buttonHeight) / 2, hint.width(), buttonHeight);
    }
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placeActions();
}

void StatusBar::removeActions()
{
    for (QToolButton *button : std::as_const(m_buttons)) {
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
}

QRect StatusBar::sentenceRect() const
{
    // The sentence's margins are the ones the status bar keeps for its own messages; it ends
    // before the first action.
    int right = width() - 6;
    for (const QToolButton *button : m_buttons)
        if (!button->isHidden())
            right = qMin(right, button->x() - 4);
    return QRect(QPoint(6, 0), QPoint(right, height() - 1));
}

QString StatusBar::paintedSentence() const
{
    const QString sentence = currentMessage();
    const QFontMetrics metrics = fontMetrics();
    const int room = sentenceRect().width();
    if (metrics.horizontalAdvance(sentence) <= room)
        return sentence;
    // The named parts are shortened in their order: each in its middle, down to its first and last
    // characters around "…" before the next one is touched.
    QString shortened = sentence;
    QStringList placed; // each named part as it now stands in the sentence
    for (const QString &part : m_shortenable) {
        const qsizetype at = shortened.indexOf(part);
        if (at < 0)
            continue;
        const QString before = shortened.left(at);
        const QString after = shortened.mid(at + part.size());
        const int partRoom = room - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        const QString fitted = metrics.elidedText(part, Qt::ElideMiddle, partRoom);
        if (fitted.size() > 2)
            return before + fitted + after;
        const QString least = part.size() > 3 ? part.front() + u'…' + part.back() : part;
        shortened = before + least + after;
        if (metrics.horizontalAdvance(shortened) <= room)
            return shortened;
        placed.append(least);
    }
    // Beside two actions even that can be too long: the named parts go down to "…" alone, in the
    // same order (a name of two or three characters keeps them).
    for (const QString &part : std::as_const(placed)) {
        const qsizetype at = shortened.indexOf(part);
        if (at < 0 || !part.contains(u'…'))
            continue;
        shortened = shortened.left(at) + u'…' + shortened.mid(at + part.size());
        if (metrics.horizontalAdvance(shortened) <= room)
            return shortened;
    }
    // What must stay whole (an index and its level) does; what follows it, as the sentence has
    // it, is cut at the end.
    const qsizetype keptAt = m_kept.isEmpty() ? -1 : shortened.indexOf(m_kept);
    if (const qsizetype tailAt = m_kept.isEmpty() ? -1 : sentence.indexOf(m_kept);
        keptAt >= 0 && tailAt >= 0) {
        const QString head = shortened.left(keptAt + m_kept.size());
        const int tailRoom = room - metrics.horizontalAdvance(head);
        if (tailRoom >= metrics.horizontalAdvance(u"…"_s))
            return head + metrics.elidedText(sentence.mid(tailAt + m_kept.size()), Qt::ElideRight, tailRoom);
    }
    // Too long even with every part shortened to "…", or nothing named: the middle goes.
    return metrics.elidedText(sentence, Qt::ElideMiddle, room);
}

QString StatusBar::toolTipText() const
{
    const QString sentence = currentMessage();
    if (sentence.isEmpty())
        return {};
    // The detail belongs to its sentence only: another message shown over it has none.
    const QString detail = sentence == m_sentence ? m_detail : QString();
    if (!detail.isEmpty())
        return sentence + u'\n' + detail;
    return paintedSentence() != sentence ? sentence : QString();
}

bool StatusBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const QString tip = toolTipText(); !tip.isEmpty() && sentenceRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), tip, this, sentenceRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QStatusBar::event(event);
}

void StatusBar::paintEvent(QPaintEvent *event)
{
    if (currentMessage().isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // As the status bar paints a message, but shortened where the caller said.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    painter.setPen(palette().windowText().color());
    painter.drawText(
        sentenceRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, paintedSentence());
}
