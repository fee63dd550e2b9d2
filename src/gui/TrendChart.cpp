// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "TrendChart.h"

#include "LightStyle.h"
#include "ReadingTint.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Room around the plot: the level names on the right, the hour labels below, "现在" above.
constexpr qreal LeftMargin = 8, RightMargin = 40, TopMargin = 20, BottomMargin = 24;
constexpr qreal BarGap = 1; // between two bars, in logical pixels
constexpr qreal NowLineWidth = 2;
constexpr int LabelEveryHours = 6;
// The plot's top is the upper bound of a level, at least 良's, so that the bands around the
// bars say what their height means.
constexpr int ScaleSteps[] = {100, 150, 200, 300, 500};

int scaleTopFor(const QList<AirTrend::Bar> &bars)
{
    const int highest = AirTrend::scaleTop(bars);
    for (const int step : ScaleSteps)
        if (highest <= step)
            return step;
    return ScaleSteps[std::size(ScaleSteps) - 1];
}

QColor lighter(const QColor &colour, int percentWhite)
{
    const auto mix = [percentWhite](int channel) { return channel + (255 - channel) * percentWhite / 100; };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

} // namespace

TrendChart::TrendChart(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(u"空气趋势图"_s);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(designFont(12));
    setFocusPolicy(Qt::StrongFocus);
}

void TrendChart::setBars(const QList<AirTrend::Bar> &bars)
{
    m_bars = bars;
    m_scaleTop = scaleTopFor(bars);
    update();
}

QSize TrendChart::sizeHint() const
{
    return {int(LeftMargin + RightMargin) + AirTrend::BarCount * 12, 240};
}

QSize TrendChart::minimumSizeHint() const
{
    return {int(LeftMargin + RightMargin) + AirTrend::BarCount * 6, 160};
}

QRectF TrendChart::plotRect() const
{
    return QRectF(rect()).adjusted(LeftMargin, TopMargin, -RightMargin, -BottomMargin);
}

qreal TrendChart::slotWidth() const
{
    return plotRect().width() / AirTrend::BarCount;
}

qreal TrendChart::yFor(int aqi) const
{
    const QRectF plot = plotRect();
    return plot.bottom() - plot.height() * qMin(aqi, m_scaleTop) / m_scaleTop;
}

QRectF TrendChart::barRect(int i) const
{
    if (i < 0 || i >= m_bars.size() || m_bars[i].missing())
        return {};
    const QRectF plot = plotRect();
    const qreal left = plot.left() + i * slotWidth() + BarGap / 2;
    // Even an index of 0 shows: one pixel above the axis.
    const qreal top = qMin(yFor(*m_bars[i].aqi), plot.bottom() - 1);
    return QRectF(QPointF(left, top), QPointF(left + slotWidth() - BarGap, plot.bottom()));
}

qreal TrendChart::nowLineX() const
{
    return plotRect().left() + (AirTrend::NowBar + 1) * slotWidth();
}

QColor TrendChart::barColour(const AirTrend::Bar &bar)
{
    if (!bar.level)
        return {};
    const QColor colour = QColor::fromRgb(bar.level->rgb);
    // The model's forecast is less sure than its hours gone by.
    return bar.forecast ? lighter(colour, 50) : colour;
}

QColor TrendChart::nowLineColour()
{
    return QColor(0x33, 0x33, 0x33);
}

int TrendChart::barAt(const QPointF &position) const
{
    const QRectF plot = plotRect();
    if (!plot.adjusted(0, -TopMargin, 0, BottomMargin).contains(position))
        return -1;
    const int i = int(std::floor((position.x() - plot.left()) / slotWidth()));
    return i >= 0 && i < m_bars.size() ? i : -1;
}

bool TrendChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int i = barAt(help->pos());
        if (i < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tooltip stays while the pointer is over the same bar.
            const QRectF slot(plotRect().left() + i * slotWidth(), 0, slotWidth(), height());
            QToolTip::showText(help->globalPos(), AirTrend::tooltip(m_bars[i]), this, slot.toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}

void TrendChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    // Without bars (loading, or a request that failed) the bands and the "现在" line would look
    // like a chart of clean air: nothing is drawn.
    if (m_bars.isEmpty())
        return;
    const QRectF plot = plotRect();

    // The levels' bands, each in the pale tint of the results area, with its name at the right.
    const QColor nameColour(0x70, 0x70, 0x70);
    int bottom = 0;
    for (const AirQualityLevel::Level &level : AirQualityLevel::levels()) {
        if (bottom >= m_scaleTop)
            break;
        const int top = qMin(level.high, m_scaleTop);
        const QRectF band(QPointF(plot.left(), yFor(top)), QPointF(plot.right(), yFor(bottom)));
        painter.fillRect(band, readingTint(level));
        painter.setPen(nameColour);
        painter.drawText(QRectF(plot.right() + 4, band.top(), RightMargin - 4, band.height()),
            Qt::AlignLeft | Qt::AlignVCenter, level.name.toString());
        bottom = level.high;
    }

    for (int i = 0; i < m_bars.size(); ++i) {
        const QRectF bar = barRect(i);
        if (!bar.isEmpty())
            painter.fillRect(bar, barColour(m_bars[i]));
    }

    // The axis, and an hour label every 6 hours at the hour's start.
    const QColor axis(0x99, 0x99, 0x99);
    painter.setPen(QPen(axis, 1));
    painter.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < m_bars.size(); ++i) {
        if (m_bars[i].time.time().hour() % LabelEveryHours != 0)
            continue;
        const qreal x = plot.left() + i * slotWidth();
        painter.fillRect(QRectF(x - 0.5, plot.bottom(), 1, 4), axis);
        // Centred on the hour's start, but never past the picture's edges.
        QRectF label(x - 30, plot.bottom() + 4, 60, BottomMargin - 4);
        label.moveLeft(qBound(0.0, label.left(), width() - label.width()));
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, m_bars[i].time.toString(u"HH:mm"_s));
    }

    // The "现在" line, between the hour now and the next.
    const qreal now = nowLineX();
    painter.fillRect(
        QRectF(now - NowLineWidth / 2, plot.top() - 4, NowLineWidth, plot.height() + 4), nowLineColour());
    painter.setPen(nowLineColour());
    painter.drawText(QRectF(now - 40, 0, 80, TopMargin - 4), Qt::AlignHCenter | Qt::AlignBottom, u"现在"_s);

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.end();
    if (!m_bars.isEmpty())
        Q_EMIT barsPainted();
}
