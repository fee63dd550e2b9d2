// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "GuiTestHelpers.h"
#include "StatusBar.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

// The pictures and the icon on screens with 1, 1.5 and 2 pixels a point: the shipped files as
// they are at 1, pixels drawn for the screen elsewhere, never the 1x files blown up. The
// offscreen platform is given three such screens side by side, and the window is moved
// between them as a user would drag it.
class TestHiDpi : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void pictures_data();
    void pictures();
    void followsTheScreen();
    void icon_data();
    void icon();
    void statusBesideTwoActions_data();
    void statusBesideTwoActions();

private:
    void moveTo(qreal ratio);
};

namespace {

QScreen *screenWithRatio(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

// Mean difference of each pixel's grey level from its four neighbours': edges that are crisp
// score high, edges a scaler has smeared over several pixels score low.
double sharpness(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 1; y < grey.height() - 1; ++y) {
        const uchar *above = grey.constScanLine(y - 1), *line = grey.constScanLine(y),
                    *below = grey.constScanLine(y + 1);
        for (int x = 1; x < grey.width() - 1; ++x)
            sum += std::abs(4 * line[x] - line[x - 1] - line[x + 1] - above[x] - below[x]);
    }
    return sum / ((grey.width() - 2) * (grey.height() - 2));
}

// Largest difference of one colour channel between two images of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The widget as it is on screen, one image pixel to each device pixel.
QImage grabbed(QWidget *widget)
{
    QImage image = widget->grab().toImage();
    image.setDevicePixelRatio(1);
    return image;
}

// The SVG drawn at `size` pixels over the window's background, as the picture is shown.
QImage drawn(const QString &svg, QSize size, const QColor &background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    QSvgRenderer(svg).render(&painter, QRectF(image.rect()));
    return image;
}

} // namespace

void TestHiDpi::moveTo(qreal ratio)
{
    QScreen *screen = screenWithRatio(ratio);
    QVERIFY(screen);
    form->windowHandle()->setScreen(screen);
    form->move(screen->geometry().topLeft() + QPoint(20, 20));
    LUMORA_TRY_COMPARE(form->devicePixelRatio(), ratio, 5000);
}

void TestHiDpi::pictures_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("svg");
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {1.0, 1.5, 2.0}) {
        QTest::addRow("standards at %g", ratio) << u"Image1"_s << u":/standards.svg"_s << ratio;
        QTest::addRow("advertisement at %g", ratio) << u"Image2"_s << u":/purifier.svg"_s << ratio;
    }
}

void TestHiDpi::pictures()
{
    QFETCH(QString, picture);
    QFETCH(QString, svg);
    QFETCH(qreal, ratio);
    auto *box = form->findChild<QLabel *>(picture);
    QVERIFY(box);
    form->PageControl1->setCurrentWidget(box->parentWidget()->parentWidget());
    moveTo(ratio);
    const QImage shown = grabbed(box);
    QCOMPARE(shown.size(), box->size() * ratio);

    if (ratio == 1.0) {
        // Exactly what a plain label makes of the shipped file.
        QLabel label;
        label.setPixmap(box->pixmap());
        label.setScaledContents(true);
        label.resize(box->size());
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
            grabbed(&label).convertToFormat(QImage::Format_ARGB32));
        return;
    }
    // The source drawn at the screen's pixels...
    const QColor background = box->palette().color(QPalette::Window);
    QVERIFY(largestDifference(shown, drawn(svg, shown.size(), background)) <= 1);
    // ...which the shipped file, blown up to the same pixels, is not.
    QImage blownUp =
        box->pixmap().toImage().scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage onBackground(blownUp.size(), QImage::Format_ARGB32_Premultiplied);
    onBackground.fill(background);
    QPainter(&onBackground).drawImage(0, 0, blownUp);
    QVERIFY(largestDifference(shown, onBackground) > 32);
    // Where the blowing up is large, the picture is visibly sharper than that.
    if (shown.width() >= 1.3 * box->pixmap().width()) {
        const double crisp = sharpness(shown), soft = sharpness(onBackground);
        QVERIFY2(crisp > 1.25 * soft, qPrintable(u"%1 against %2 blown up"_s.arg(crisp).arg(soft)));
    }
}

void TestHiDpi::followsTheScreen()
{
    // Dragged from a plain screen to denser ones and back: each time drawn for the screen it is on.
    form->PageControl1->setCurrentWidget(form->TabSheet4);
    moveTo(1.0);
    const QImage plain = grabbed(form->Image2);
    for (qreal ratio : {2.0, 1.5, 1.0}) {
        moveTo(ratio);
        const QImage shown = grabbed(form->Image2);
        QCOMPARE(shown.size(), (QSizeF(plain.size()) * ratio).toSize());
        if (ratio == 1.0)
            QCOMPARE(shown, plain);
        else
            QVERIFY(largestDifference(shown, drawn(u":/purifier.svg"_s, shown.size(), Qt::white)) <= 1);
    }
}

void TestHiDpi::icon_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {1.0, 1.5, 2.0})
        for (int size : {16, 24, 32, 48, 72, 128})
            QTest::addRow("%d at %g", size, ratio) << size << ratio;
}

void TestHiDpi::icon()
{
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    // The window offers the sizes there are files for (once it has painted).
    QTRY_COMPARE(form->windowIcon().availableSizes().size(), 8);
    const QIcon icon = form->windowIcon();
    QImage image = icon.pixmap(QSize(size, size), ratio).toImage();
    const int pixels = qRound(size * ratio);
    QCOMPARE(image.size(), QSize(pixels, pixels));
    image.setDevicePixelRatio(1);

    // A file made for exactly these pixels is used as it is; any other size is drawn from the source.
    const QString file = u":/icon/lumora-%1.png"_s.arg(pixels);
    if (QFile::exists(file)) {
        // (Compared premultiplied, as a pixmap holds it.)
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return;
    }
    QVERIFY(ratio != 1.0);
    const QImage source = drawn(u":/icon/lumora.svg"_s, image.size(), Qt::transparent);
    QVERIFY(largestDifference(image, source) <= 1);
    const QImage blownUp = QImage(u":/icon/lumora-%1.png"_s.arg(size))
                               .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(largestDifference(image, blownUp) > 32);
}

void TestHiDpi::statusBesideTwoActions_data()
{
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {1.0, 1.5, 2.0})
        QTest::addRow("%g", ratio) << ratio;
}

void TestHiDpi::statusBesideTwoActions()
{
    QFETCH(qreal, ratio);
    moveTo(ratio);
    // The longest sentence a reading gets: the second source's, with the longest reason, beside
    // both of its actions. Only the reason and the advice may lose anything.
    const QString reason = u"搜索结果中的指数没有数值"_s;
    const QString advice = u"所有人应适当减少室外活动"_s;
    const QString sentence = u"广州：207，5级 重度（模型估算；%1）。%2。"_s.arg(reason, advice);
    StatusBar *bar = form->StatusBar1;
    bar->showSentence(sentence, {reason, u"广州"_s, u"www.baidu.com"_s, advice},
        {{u"趋势"_s, [] {}}, {u"在浏览器中打开"_s, [] {}}}, {}, u"207，5级 重度"_s);
    QTRY_VERIFY(bar->actionButtons().size() == 2 && bar->actionButtons().constFirst()->isVisible());
    QApplication::processEvents();
    const QString painted = bar->paintedSentence();
    QVERIFY2(painted.startsWith(u"广州：207，5级 重度（模型估算"_s), qPrintable(painted));
    QVERIFY(painted != sentence);
    const QRect first = bar->actionButtons().constFirst()->geometry();
    QVERIFY(bar->fontMetrics().horizontalAdvance(painted) < first.left());
    QCOMPARE(bar->toolTipText(), sentence);
    // The buttons stand on the sentence's line, clear of the window's bottom edge.
    for (const QToolButton *button : bar->actionButtons()) {
        const QRect at = button->geometry();
        QVERIFY2(qAbs(at.center().y() - bar->rect().center().y()) <= 1,
            qPrintable(u"%1 in %2"_s.arg(at.center().y()).arg(bar->height())));
        QVERIFY2(at.bottom() < bar->height() - 1, qPrintable(QString::number(at.bottom())));
    }
}

int main(int argc, char *argv[])
{
    // Three screens side by side, with 1, 1.5 and 2 device pixels a point.
    QTemporaryDir dir;
    QFile config(dir.filePath(u"screens.json"_s));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({ "screens": [
        { "name": "plain", "x": 0, "y": 0, "width": 1024, "height": 768, "dpr": 1 },
        { "name": "dense", "x": 1024, "y": 0, "width": 1024, "height": 768, "dpr": 1.5 },
        { "name": "denser", "x": 2048, "y": 0, "width": 1024, "height": 768, "dpr": 2 } ] })");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));

    Application app(argc, argv);
    setUpApplication(app);
    TestHiDpi tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_hidpi.moc"
