// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

// The limit for start-up: a bare Qt Widgets window of the program's size, with the program's
// style and fonts (the design font mapped to the system's CJK font) and some Chinese text, so
// that the same font files are opened. Prints the monotonic time of its first finished paint
// and exits.
#include "BenchClock.h"
#include "FirstPaint.h"
#include "LightStyle.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Everything before this point is loading the program and its libraries.
    std::printf("main %lld\n", monotonicNs());
    QApplication app(argc, argv);
    std::printf("app %lld\n", monotonicNs());
    applyStyle(app, u"Light"_s);
    std::printf("setup %lld\n", monotonicNs());

    QWidget window;
    window.setWindowTitle(u"Lumora"_s);
    window.resize(390, 354);
    auto *layout = new QVBoxLayout(&window);
    auto *text = new QLabel(u"城市空气质量指数查询"_s);
    text->setFont(designFont(16));
    layout->addWidget(text);
    layout->addWidget(new QLabel(u"空气质量指数： 85 良"_s));
    std::printf("window %lld\n", monotonicNs());
    FirstPaint first;
    window.installEventFilter(&first);
    window.show();
    return app.exec();
}
