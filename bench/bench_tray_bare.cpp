// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The reference for the tray between its rounds: a bare QSystemTrayIcon with an icon, a tooltip
// and a menu of four entries, nothing else. Prints "ready" once the icon is shown, then waits
// until it is ended.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QPixmap pixmap(64, 64);
    pixmap.fill(QColor(0xe8, 0x00, 0x0b));
    QMenu menu;
    for (const QString &text : {u"立即刷新"_s, u"趋势"_s, u"打开 Lumora"_s, u"退出"_s})
        menu.addAction(text);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip(u"北京：186，4级 中度。对敏感人群影响较大。"_s);
    icon.setContextMenu(&menu);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "no system tray\n");
        return 1;
    }
    icon.show();
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
