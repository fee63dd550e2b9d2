// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

// A picture that can be clicked: a label showing a pixmap (stretched when scaledContents is
// set) that reports a left click released over it.
//
// On a screen with more (or fewer) pixels than points, the picture is drawn from its SVG
// source (svgSource) at the screen's own pixels instead of blowing the pixmap up; at a ratio
// of 1 the pixmap is shown exactly as a label shows it.
//
// When its focus policy lets it take the focus, it is a control of its own: a focus frame
// shows where the keyboard is, and Enter or Space click it.
class ImageBox : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString pictureSource READ pictureSource WRITE setPictureSource)
    Q_PROPERTY(QString svgSource READ svgSource WRITE setSvgSource)

public:
    using QLabel::QLabel;

    // The picture file shown; it is read when the picture is first shown, so that pictures on
    // tabs that are not in front cost nothing at start-up.
    QString pictureSource() const { return m_pictureSource; }
    void setPictureSource(const QString &fileName);

    QString svgSource() const { return m_svgSource; }
    void setSvgSource(const QString &fileName);

    // Reports a click, as a left click released over the picture does.
    void click();

Q_SIGNALS:
    void clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The SVG source drawn at `pixels`, for a device pixel ratio of `ratio`; kept until the
    // size or the ratio changes, as when the window moves to another screen.
    QPixmap sharpPixmap(QSize pixels, qreal ratio);

    void loadPicture();

    QString m_pictureSource;
    bool m_pictureRead = false;
    QString m_svgSource;
    QPixmap m_sharp;
};
