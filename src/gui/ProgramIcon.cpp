// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ProgramIcon.h"

#include <algorithm>

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes with a PNG in the resources; draw() builds the file name from them, so list and
// files must match.
constexpr int ShippedSizes[] = {16, 24, 32, 48, 64, 72, 96, 128};

class ProgramIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // Keyed by size alone: draw() runs once per size, and again only while its result is null.
        QPixmap &drawn = m_drawn[size];
        if (drawn.isNull())
            drawn = draw(size);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return drawn;
        // Disabled and selected looks are made from the cached normal picture at each call, not
        // stored.
        QStyleOption option;
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The size asked for is in device pixels: a 24-pixel rect at ratio 1.5 needs 36, which the
        // SVG supplies.
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        // Set on a copy, which detaches, so the cached pixmap keeps its own ratio.
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int px : ShippedSizes)
            sizes.append(QSize(px, px));
        return sizes;
    }

    QString key() const override { return u"lumora"_s; }
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

private:
    static QPixmap draw(const QSize &size)
    {
        const bool shipped = size.width() == size.height() &&
            std::ranges::find(ShippedSizes, size.width()) != std::end(ShippedSizes);
        if (shipped)
            return QPixmap(u":/icon/lumora-%1.png"_s.arg(size.width()));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels start uninitialised.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QSvgRenderer(u":/icon/lumora.svg"_s).render(&painter, QRectF(image.rect()));
        // The painter must let go of the image before it is moved from.
        painter.end();
        return QPixmap::fromImage(std::move(image));
    }

    QHash<QSize, QPixmap> m_drawn;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}
