// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "ImageBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

// Shows a clickable picture that is read from disk as late as possible. Setting the source only
// notes the file name unless the box is visible; otherwise showing or painting it triggers the
// single read. Painting then chooses between the label's own drawing and a rendering of the SVG,
// which is cached for one size and ratio. Mouse, keyboard and click() all end in the same
// clicked() signal.
void ImageBox::setPictureSource(const QString &fileName)
{
    m_pictureSource = fileName;
    m_pictureRead = false;
    if (isVisible())
        loadPicture();
}

void ImageBox::loadPicture()
{
    if (m_pictureRead || m_pictureSource.isEmpty())
        return;
    // Set before the read, so a file that cannot be read is not tried again at each paint.
    m_pictureRead = true;
    setPixmap(QPixmap(m_pictureSource));
}

void ImageBox::showEvent(QShowEvent *event)
{
    loadPicture();
    QLabel::showEvent(event);
}

void ImageBox::setSvgSource(const QString &fileName)
{
    m_svgSource = fileName;
    // The cache is checked by size and ratio only, so the old drawing would survive a change of
    // source.
    m_sharp = QPixmap();
    update();
}

void ImageBox::click()
{
    emit clicked();
}

QPixmap ImageBox::sharpPixmap(QSize pixels, qreal ratio)
{
    if (m_sharp.size() == pixels && m_sharp.devicePixelRatio() == ratio)
        return m_sharp;
    QSvgRenderer svg(m_svgSource);
    // A null result makes paintEvent() fall back to the label's drawing.
    if (!svg.isValid() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through wherever the SVG paints
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), pixels));
    painter.end();
    // Set after rendering, so that the painter above worked in plain pixels.
    image.setDevicePixelRatio(ratio);
    m_sharp = QPixmap::fromImage(std::move(image));
    return m_sharp;
}

void ImageBox::paintEvent(QPaintEvent *event)
{
    loadPicture(); // a picture may be painted without being shown (grabbed)
    const qreal ratio = devicePixelRatio();
    const QPixmap shown = pixmap();
    QPixmap sharp;
    // At a ratio of 1 the label's own drawing keeps the picture exactly as it has always been.
    if (ratio != 1.0 && !m_svgSource.isEmpty() && !shown.isNull()) {
        const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
        const QSize points = hasScaledContents() ? area.size() : shown.deviceIndependentSize().toSize();
        // A picture of 100 by 50 points at a ratio of 1.5 is rendered at 150 by 75 pixels and
        // still covers 100 by 50 points.
        sharp = sharpPixmap(points * ratio, ratio);
        if (!sharp.isNull()) {
            QPainter painter(this);
            drawFrame(&painter);
            QStyleOption option;
            option.initFrom(this);
            const int align = QStyle::visualAlignment(layoutDirection(), alignment());
            const QPixmap drawn =
                isEnabled() ? sharp : style()->generatedIconPixmap(QIcon::Disabled, sharp, &option);
            style()->drawItemPixmap(&painter, area, align, drawn);
        }
    }
    if (sharp.isNull())
        QLabel::paintEvent(event);

    if (hasFocus()) {
        // The same blue as the tab in front when it has the keyboard.
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
        // frame inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void ImageBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the box cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ImageBox::keyPressEvent(QKeyEvent *event)
{
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter || event->key() == Qt::Key_Select;
    // Enter on the number pad carries KeypadModifier, so that one is ignored; Ctrl+Enter and the
    // like go to the label.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (activates && plain) {
        // Holding the key down opens the link once.
        if (!event->isAutoRepeat())
            emit clicked();
        // Repeats are accepted too, or they would travel on to the parent widget.
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}
