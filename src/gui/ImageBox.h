#pragma once

#include <QLabel>

// A picture that can be clicked: a label showing a pixmap (stretched when scaledContents is
// set) that reports a left click released over it.
class ImageBox : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
