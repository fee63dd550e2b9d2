// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ReadingIcon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace ReadingIcon {

namespace {

// The rim of a greyed or looking icon.
constexpr QRgb Grey = 0x9e9e9e;

// Holds its look by value, so a clone draws the same icon without sharing anything with the engine
// it came from.
class Engine : public QIconEngine
{
public:
    explicit Engine(const Look &look)
        : m_look(look)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new QPixmap's contents are undefined, and paint() leaves the area around the lens
        // untouched, so it has to be cleared first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes(); }
    QIconEngine *clone() const override { return new Engine(m_look); }
    QString key() const override { return u"lumora-reading"_s; }

private:
    Look m_look;
};

// The largest bold font whose text fits a box of the given width and height.
QFont fitted(const QString &text, qreal width, qreal height)
{
    QFont font;
    font.setBold(true);
    font.setStretch(QFont::SemiCondensed);
    // Steps down from the box's height by half pixels and stops at the first size that fits both
    // ways. Whole pixels are set: a height of 7.3 tries 7, 6, 6, 5, 5, 4, 4. If none fits, the
    // last size tried is used.
    for (qreal pixels = height; pixels > 4; pixels -= 0.5) {
        font.setPixelSize(qMax(1, int(pixels)));
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
        if (bounds.width() <= width && bounds.height() <= height)
            break;
    }
    return font;
}

void Engine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    // The drawing is square and centred: a 24 by 22 rectangle gives a side of 22 and moves the
    // origin 1 pixel right.
    const qreal side = qMin(rect.width(), rect.height());
    const QPointF origin = rect.topLeft() + QPointF((rect.width() - side) / 2, (rect.height() - side) / 2);
    // A missing colour counts as grey, which also keeps the next line from reading an empty
    // optional.
    const bool grey = m_look.greyed || !m_look.rgb || mode == QIcon::Disabled;
    const QColor rim = QColor::fromRgb(grey ? Grey : QRgb(*m_look.rgb));
    const bool small = side < 32;
    // The lens: all of a small icon; in a larger one up and left, the handle below and right.
    const qreal outer = small ? side / 2 : side * 0.40;
    const qreal rimWidth = qMax(2.0, side * (small ? 0.13 : 0.10));
    const QPointF centre = origin + (small ? QPointF(side / 2, side / 2) : QPointF(side * 0.42, side * 0.42));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Drawn before the lens, whose rim then covers the handle's inner end: it starts about 0.37 of
    // the side from the lens centre, inside the radius of 0.40.
    if (!small) {
        const QPointF from = origin + QPointF(side * 0.68, side * 0.68);
        const QPointF to = origin + QPointF(side * 0.90, side * 0.90);
        painter->setPen(QPen(rim.darker(135), side * 0.16, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(from, to);
    }
    // The glass: white, tinted with the level's colour.
    const QColor glass =
        QColor::fromRgbF(0.85 + 0.15 * rim.redF(), 0.85 + 0.15 * rim.greenF(), 0.85 + 0.15 * rim.blueF());
    // The pen straddles the ellipse, so half the rim is taken off for its outer edge to meet
    // `outer`: at 32 pixels, 12.8 - 1.6 = 11.2.
    const qreal middle = outer - rimWidth / 2;
    painter->setPen(QPen(rim, rimWidth));
    painter->setBrush(glass);
    painter->drawEllipse(centre, middle, middle);

    const qreal inner = 2 * (outer - rimWidth);
    // The lighter ink marks a kept but greyed index; the dots of a looking icon stay dark although
    // its rim is grey.
    const QColor ink = grey && m_look.index ? QColor(0x61, 0x61, 0x61) : QColor(0x21, 0x21, 0x21);
    if (m_look.index) {
        const QString text = QString::number(*m_look.index);
        const QFont font = fitted(text, inner * 0.94, inner * 0.62);
        painter->setFont(font);
        painter->setPen(ink);
        // Centred by the digits' own outline, not the font's line box.
        const QRectF bounds = QFontMetricsF(font).tightBoundingRect(text);
        painter->drawText(centre - bounds.center(), text);
    } else {
        // Looking: three dots across the lens.
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        const qreal dot = qMax(1.0, inner * 0.09);
        for (int i = -1; i <= 1; ++i)
            painter->drawEllipse(centre + QPointF(i * inner * 0.27, 0), dot, dot);
    }
    painter->restore();
}

} // namespace

QList<QSize> sizes()
{
    QList<QSize> list;
    for (int side : {16, 22, 24, 32, 48, 64, 128})
        list.append(QSize(side, side));
    return list;
}

QIcon icon(const Look &look)
{
    // QIcon takes ownership of the engine.
    return QIcon(new Engine(look));
}

} // namespace ReadingIcon
