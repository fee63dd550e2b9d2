// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "AirTrend.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

// The trend window's picture: 48 hourly bars, each as high as its hour's index and in its
// level's colour (forecast hours lighter), over the levels' pale bands with their names, with
// the "现在" line after the hour now and an hour label every 6 hours. Painted with QPainter, so it
// is drawn for the screen's own pixels at any scale factor.
class TrendChart : public QWidget
{
    Q_OBJECT

public:
    explicit TrendChart(QWidget *parent = nullptr);

    // No bars: the bands alone, while the trend loads or after it failed.
    void setBars(const QList<AirTrend::Bar> &bars);
    const QList<AirTrend::Bar> &bars() const { return m_bars; }

    // Where bar `i` is drawn, in the widget's coordinates; empty for a missing hour.
    QRectF barRect(int i) const;
    // The x of the "现在" line: the boundary between the hour now and the next.
    qreal nowLineX() const;
    // The colour a bar is filled with: its level's, lighter for a forecast hour.
    static QColor barColour(const AirTrend::Bar &bar);
    // The colour of the "现在" line.
    static QColor nowLineColour();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The bars have been painted (a test or a benchmark waits for it).
    void barsPainted();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plotRect() const;
    qreal slotWidth() const;
    qreal yFor(int aqi) const;
    int barAt(const QPointF &position) const;

    QList<AirTrend::Bar> m_bars;
    int m_scaleTop = 100; // the index at the top of the plot: a level's upper bound
};
