// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "LightStyle.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>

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

bool applyStyle(QApplication &app, const QString &name)
{
    mapDesignFont();
    app.setFont(designFont(13));
    if (name.compare(u"Light", Qt::CaseInsensitive) != 0) {
        QMessageBox::warning(nullptr, QString(), QApplication::tr("Style \"%1\" not found").arg(name));
        return false;
    }
    if (QStyle *fusion = QStyleFactory::create(u"Fusion"_s))
        app.setStyle(fusion);
    app.setPalette(lightPalette());
    return true;
}
