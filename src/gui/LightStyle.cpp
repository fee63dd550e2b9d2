// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LightStyle.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

using namespace Qt::StringLiterals;

static constexpr auto DesignFamily = u"微软雅黑";

QFont designFont(int pixelHeight)
{
    QFont font(QString::fromUtf16(DesignFamily));
    font.setPixelSize(pixelHeight);
    return font;
}

static void mapDesignFont()
{
    // Microsoft YaHei is a Windows font; on other systems use a CJK sans serif that ships with
    // them, so Chinese text never shows as boxes.
    const QStringList cjk = {u"Microsoft YaHei"_s, u"Noto Sans CJK SC"_s, u"Noto Sans SC"_s,
        u"WenQuanYi Micro Hei"_s, u"Source Han Sans SC"_s, u"PingFang SC"_s};
    QFont::insertSubstitutions(QString::fromUtf16(DesignFamily), cjk);
}

static QPalette lightPalette()
{
    // Windows' classic light colours: button face, window text, white edit fields.
    const QColor face(0xf0, 0xf0, 0xf0), text(Qt::black), base(Qt::white), mid(0xa0, 0xa0, 0xa0);
    QPalette p(face);
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, mid);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xd7));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x00, 0x66, 0xcc));
    p.setColor(QPalette::Disabled, QPalette::WindowText, mid);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mid);
    p.setColor(QPalette::Disabled, QPalette::Text, mid);
    return p;
}

namespace {

// Fusion, with the page tabs drawn as push buttons (the one in front stays pressed) and the
// group box frames painted rather than drawn from Fusion's picture, whose loading would scan the
// image format plugins before the window's first paint.
class LightStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget) const override;
    QRect subElementRect(
        SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override;

private:
    // A tab's box: its margin outside the border, then the border and the padding around its text.
    static constexpr QMargins TabMargin{0, 2, 3, 3};
    static constexpr QMargins TabPadding{10, 4, 10, 4}; // the padding and the 1 px border
    static constexpr int TabRadius = 3;
    // Fusion's space above an untitled group box's frame.
    static constexpr int GroupBoxTopMargin = 3;
};

void LightStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // A tab lights up under the pointer.
    if (qobject_cast<QTabBar *>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void LightStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QTabBar *>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    QProxyStyle::unpolish(widget);
}

int LightStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_TabBarTabHSpace:
        return TabMargin.left() + TabMargin.right() + TabPadding.left() + TabPadding.right();
    case PM_TabBarTabVSpace:
        return TabMargin.top() + TabMargin.bottom() + TabPadding.top() + TabPadding.bottom();
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize LightStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    // The tab bar has already added the box (PM_TabBarTab*Space) to the text's size.
    if (type == CT_TabBarTab)
        return size;
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect LightStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
    if (frame && frame->shape == QTabBar::RoundedNorth &&
        (element == SE_TabWidgetTabPane || element == SE_TabWidgetTabContents)) {
        // The pane's one line, along its top, runs through the tabs' bottom margin; the pages
        // lie just below it.
        const int paneTop = frame->tabBarSize.height() - 1;
        const QRect pane = frame->rect.adjusted(0, paneTop, 0, 0);
        return element == SE_TabWidgetTabPane ? pane : pane.adjusted(0, 1, 0, 0);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

void LightStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameTabWidget) {
        painter->save();
        painter->setPen(QColor(0xc8, 0xc8, 0xc8));
        painter->drawLine(option->rect.topLeft(), option->rect.topRight());
        painter->restore();
        return;
    }
    if (element == PE_FrameGroupBox) {
        // As Fusion's: a faint grey rounded frame over a barely darker ground, below the title.
        int top = GroupBoxTopMargin;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        if (!box || box->isCheckable() || !box->title().isEmpty())
            top +=
                qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height());
        const QRectF frame = QRectF(option->rect.adjusted(1, top + 1, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(QColor(0, 0, 0, 3));
        painter->setPen(QColor(0x75, 0x75, 0x75, 0x32));
        painter->drawRoundedRect(frame, 2, 2);
        painter->restore();
        return;
    }
    if (element == PE_PanelButtonCommand && qobject_cast<const QPushButton *>(widget)) {
        // Fusion gives a focused button the default button's blue frame: the frame stays the
        // default button's alone, and the focus has a mark of its own (drawControl).
        QStyleOption panel(*option);
        panel.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(element, &panel, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void LightStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == CE_PushButton && (option->state & State_HasFocus) &&
        qobject_cast<const QPushButton *>(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        // The classic focus mark, which Fusion leaves out: a dotted line in the text's colour
        // inside the button's edge, unlike the default button's blue frame.
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        const QRect inside = option->rect.adjusted(3, 3, -4, -4);
        painter->drawRect(QRectF(inside).adjusted(0.5, 0.5, 0.5, 0.5));
        painter->restore();
        return;
    }
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab || tab->shape != QTabBar::RoundedNorth) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect box = tab->rect - TabMargin;
    if (element == CE_TabBarTabShape) {
        const bool selected = tab->state & State_Selected;
        const bool hover = tab->state & State_MouseOver;
        // The palette's highlight marks the tab under the pointer, and the tab in front while the
        // tab bar has the focus.
        QColor border(0xad, 0xad, 0xad);
        if ((tab->state & State_HasFocus) || (hover && !selected))
            border = tab->palette.color(QPalette::Highlight);
        else if (selected)
            border = QColor(0x8a, 0x8a, 0x8a);
        QBrush ground;
        if (selected) {
            ground = QColor(0xd6, 0xd6, 0xd6);
        } else if (hover) {
            ground = QColor(0xe5, 0xf1, 0xfb);
        } else {
            QLinearGradient gradient(box.topLeft(), box.bottomLeft());
            gradient.setColorAt(0, QColor(0xfd, 0xfd, 0xfd));
            gradient.setColorAt(1, QColor(0xe6, 0xe6, 0xe6));
            ground = gradient;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(border);
        painter->setBrush(ground);
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), TabRadius, TabRadius);
        painter->restore();
        return;
    }
    if (element == CE_TabBarTabLabel) {
        drawItemText(painter, box - TabPadding, Qt::AlignCenter | Qt::TextShowMnemonic, tab->palette,
            tab->state & State_Enabled, tab->text, QPalette::WindowText);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace

bool applyStyle(QApplication &app, const QString &name)
{
    mapDesignFont();
    app.setFont(designFont(13));
    if (name.compare(u"Light", Qt::CaseInsensitive) != 0) {
        QMessageBox::warning(nullptr, QString(), QApplication::tr("Style \"%1\" not found").arg(name));
        return false;
    }
    if (QStyle *fusion = QStyleFactory::create(u"Fusion"_s))
        app.setStyle(new LightStyle(fusion));
    app.setPalette(lightPalette());
    return true;
}
