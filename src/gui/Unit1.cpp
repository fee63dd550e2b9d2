// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Unit1.h"

#include "Accessibility.h"
#include "AddressPolicy.h"
#include "Application.h"
#include "CityName.h"
#include "LightStyle.h"
#include "LinkAddresses.h"
#include "LumoraConfig.h"
#include "OpenMeteoCredit.h"
#include "ProgramIcon.h"
#include "ReadingTint.h"
#include "ResultLines.h"
#include "TrendWindow.h"
#include "WindowSentences.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

QString ProductCode;
QString ProductTitle;

TForm1::TForm1(LookupParts parts, QWidget *parent)
    : QWidget(parent)
{
    // Before anything can ask what the window is to screen readers: the answer is kept.
    markAsMainWindow(this);
    setupUi(this);
    WebBrowser1->setParts(parts);
    m_aboutLabelWidth = Label1->width();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSiteHost(QString::fromUtf16(LumoraConfig::SiteHost));

    // The status bar's one panel. The outcome of the last lookup is shown over it.
    auto *panel = new QLabel(StatusBar1);
    panel->setFixedWidth(50);
    panel->setFrameShape(QFrame::NoFrame);
    StatusBar1->addWidget(panel);
    Memo1->setFont(designFont(16));
    m_resultsDescription = Memo1->accessibleDescription();
    // Edits of the user's may take a reading's lines away, and its tint with them.
    connect(Memo1->document(), &QTextDocument::contentsChanged, this, &TForm1::updateReadingMarks);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // As the edit field's own menu: shown without a nested event loop, gone once closed.
        QMenu *menu = resultsMenu(position);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(Memo1->viewport()->mapToGlobal(position));
    });
    // Screen readers also reach the edit field inside the city box; it carries the box's name.
    ComboBox_Url->lineEdit()->setAccessibleName(ComboBox_Url->accessibleName());

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(Button4); });
    connect(Image2, &ImageBox::clicked, this, [this] { Image2Click(Image2); });
    for (QLabel *credit : {LabelOpenMeteo, LabelStations})
        connect(credit, &QLabel::linkActivated, this, [this](const QString &link) { openLink(QUrl(link)); });
    LabelOpenMeteo->setText(OpenMeteoCredit::windowCredit());
    LabelOpenMeteo->setAccessibleName(OpenMeteoCredit::windowCreditName());
    connect(WebBrowser1, &WebBrowser::StatusTextChange, this, &TForm1::WebBrowser1StatusTextChange);
    connect(WebBrowser1, &WebBrowser::NewWindow2, this, &TForm1::WebBrowser1NewWindow2);
    // Keys reach the editable city box itself; mouse clicks land on its line edit.
    ComboBox_Url->installEventFilter(this);
    ComboBox_Url->lineEdit()->installEventFilter(this);
    // Shift+F10 opens the results area's menu, as the menu key does.
    Memo1->installEventFilter(this);

    FormCreate(this);
    centerOnScreen();
    Button1->setFocus();
}

void TForm1::setSiteHost(const QString &host)
{
    m_siteHost = host;
    Label1->setText(host);
    // Like an auto-sized label: a host name has no place to wrap, so the label grows to the
    // right rather than cut it off.
    const int needed = Label1->fontMetrics().horizontalAdvance(host) + 2;
    Label1->resize(qMax(needed, m_aboutLabelWidth), Label1->height());
}

void TForm1::FormCreate(QObject *)
{
    ProductCode = u"pm2.5"_s;
    ProductTitle = u"Lumora"_s;
    // The version field is the window's own record of the version: the caption and the update
    // address read it from there. It is filled from the project's version, its one owner.
    Edit_SoftVer->setText(QString::fromUtf16(LumoraConfig::Version));
    setWindowTitle(ProductTitle + Edit_SoftVer->text());
    WebBrowser1->setSilent(true);
}

void TForm1::centerOnScreen()
{
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &TForm1::afterFirstPaint);
    }
    return QWidget::event(event);
}

void TForm1::afterFirstPaint()
{
    // Neither holds up the first paint. The icon goes to the window system in all its eight
    // sizes, decoded from their files: set when the window is made, that came before its paint.
    setWindowIcon(programIcon());
    WebBrowser1->warmUp();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ComboBox_Url) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (!key->text().isEmpty() && !focusKey) {
                const QChar typed = key->text().front();
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    // The Enter key itself is handled first: it only counts for the keys after it.
                    QTimer::singleShot(0, this, [this, typed] { ComboBox_UrlKeyPress(ComboBox_Url, typed); });
                } else {
                    ComboBox_UrlKeyPress(ComboBox_Url, typed);
                }
            }
        } else if (event->type() == QEvent::InputMethod) {
            // Text committed by an input method (how Chinese is typed) is typing too.
            const auto *im = static_cast<QInputMethodEvent *>(event);
            if (!im->commitString().isEmpty())
                ComboBox_UrlKeyPress(ComboBox_Url, im->commitString().front());
        }
    }
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            // At the text cursor, where the menu key opens it.
            emit Memo1->customContextMenuRequested(Memo1->cursorRect().center());
            return true;
        }
    }
    if ((watched == ComboBox_Url || watched == ComboBox_Url->lineEdit()) &&
        event->type() == QEvent::MouseButtonDblClick) {
        ComboBox_UrlDblClick(ComboBox_Url);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // Enter that no control used itself presses the default button, as in a dialog: only
    // without Shift, Ctrl or Alt, and only while that button's tab is in front. A focused push
    // button takes Enter itself and never gets here.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (enter && plain && Button3->isDefault() && Button3->isVisible() && Button3->isEnabled()) {
        Button3->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::Button1Click(QObject *)
{
    close();
}

void TForm1::Button2Click(QObject *)
{
    openLink(LinkAddresses::update(m_siteHost, ProductCode, Edit_SoftVer->text()));
}

void TForm1::Image2Click(QObject *)
{
    openLink(LinkAddresses::advertisement(m_siteHost));
}

void TForm1::openLink(const QUrl &address)
{
    // Without a browser to take it, the user gets the address to open by hand, and to copy.
    m_shellOpen(address, [window = QPointer<TForm1>(this), address] {
        if (window)
            window->showAddressToOpen(address);
    });
}

void TForm1::showAddressToOpen(const QUrl &address)
{
    const QString text = address.toString();
    const QString sentence = WindowSentences::noBrowserFor(text);
    showStatus(sentence, {text}, {{WindowSentences::copyAddress(), [this, text] {
                                       QGuiApplication::clipboard()->setText(text);
                                       // The copy is said where the button was pressed.
                                       if (const QList<QToolButton *> buttons = StatusBar1->actionButtons();
                                           !buttons.isEmpty() && StatusBar1->currentMessage().endsWith(text))
                                           buttons.constLast()->setText(WindowSentences::copied());
                                   }}});
}

void TForm1::Button3Click(QObject *)
{
    // The name is searched for and names the line as one line of text; the box keeps what the
    // user typed.
    const std::optional<CityLookup> lookup = CityLookup::of(searchHost(), ComboBox_Url->currentText());
    if (!lookup) {
        const bool tooLong =
            CityName::judge(CityName::fromBoxText(ComboBox_Url->currentText())) == CityName::Verdict::TooLong;
        const QString text =
            tooLong ? WindowSentences::cityTooLong(CityName::MaxLength) : WindowSentences::enterCityName();
        QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, this);
        box.exec();
        return;
    }
    clearResults();
    WebBrowser1->Stop();
    startLookup(*lookup);
    if (!WebBrowser1->lookUp(*lookup))
        endLookup(QString()); // the browser could not start it, and has said why
}

void TForm1::startLookup(const CityLookup &lookup)
{
    // The results area shows that a lookup is loading; the window stays usable meanwhile.
    m_lookupState = LookupState::Loading;
    m_lookupNames = {lookup.city, lookup.address.host()};
    Memo1->viewport()->setCursor(Qt::BusyCursor);
    showStatus(LookupResult::loadingMessage(lookup.city));
}

void TForm1::endLookup(const QString &outcome)
{
    m_lookupState = LookupState::Idle;
    Memo1->viewport()->unsetCursor();
    showStatus(outcome);
}

void TForm1::endLookup(const LookupResult &result)
{
    m_lookupState = LookupState::Idle;
    Memo1->viewport()->unsetCursor();
    QList<StatusBar::Action> actions;
    // After a reading, from either source, the hours before and after it are a click away.
    if (result.outcome == LookupResult::Outcome::Reading) {
        const QString city = result.city;
        actions.append({WindowSentences::trendButton(), [this, city] { showTrend(city); }});
    }
    // The search page asked for a robot check, had no reading or no figure, or answered with an
    // error: in the user's own browser they can pass the check or look for themselves.
    using Outcome = LookupResult::Outcome;
    const Outcome pageOutcome = result.searchOutcome.value_or(result.outcome);
    const bool pageGaveNone = pageOutcome == Outcome::Blocked || pageOutcome == Outcome::NoReading ||
        pageOutcome == Outcome::NoFigure || pageOutcome == Outcome::HttpError;
    if (pageGaveNone && result.searchAddress.isValid()) {
        const QUrl address = result.searchAddress;
        actions.append({WindowSentences::openInBrowserButton(), [this, address] { openLink(address); }});
    }
    // Too long a line is shortened in the search page's reason first, then in the city's name,
    // then in the advice (which the chart gives too): the index and its level stay whole.
    QStringList shortenable = QStringList{result.searchReason} + m_lookupNames;
    QString kept;
    if (result.level) {
        shortenable.append(result.level->advice.toString());
        kept = u"%1，%2"_s.arg(QString::number(*result.index), LookupResult::levelWords(*result.level));
    }
    showStatus(result.message, shortenable, actions, result.secondSourceMessage, kept);
}

void TForm1::showStatus(const QString &text)
{
    // A lookup's sentence names its city or the search host; a long one is shortened there.
    showStatus(text, m_lookupNames);
}

void TForm1::showStatus(const QString &text, const QStringList &shortenable,
    const QList<StatusBar::Action> &actions, const QString &detail, const QString &kept)
{
    // A status bar repaints a new message at once, sending the window to the screen in the middle
    // of starting or ending a lookup; held for the call, the message is painted with the rest of
    // the window's changes as soon as the event loop runs.
    StatusBar1->setUpdatesEnabled(false);
    StatusBar1->showSentence(text, shortenable, actions, detail, kept);
    StatusBar1->setUpdatesEnabled(true);
    // Screen readers read the outcome as the status bar's name; setting it tells them it changed.
    StatusBar1->setAccessibleName(text.isEmpty() ? WindowSentences::statusBarName() : text);
}

void TForm1::Button4Click(QObject *)
{
    clearResults();
    // The last outcome goes with the results; a lookup still loading keeps saying so.
    if (m_lookupState == LookupState::Idle)
        showStatus({});
}

void TForm1::clearResults()
{
    m_readingMarks.clear();
    Memo1->clear();
    updateReadingMarks();
}

void TForm1::appendReading(const LookupResult &result)
{
    Memo1->appendPlainText(result.line);
    if (!result.level)
        return;
    // The reading is the document's last lines: one more than the line breaks it holds.
    QTextBlock first = Memo1->document()->lastBlock();
    for (qsizetype breaks = result.line.count(u'\n'); breaks > 0 && first.previous().isValid(); --breaks)
        first = first.previous();
    QTextCursor lines(Memo1->document());
    lines.setPosition(first.position());
    lines.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    m_readingMarks.append({lines, result});
    updateReadingMarks();
}

void TForm1::updateReadingMarks()
{
    // A reading whose lines were deleted has no lines left to tint.
    m_readingMarks.removeIf([](const ReadingMark &mark) { return !mark.lines.hasSelection(); });
    QList<QTextEdit::ExtraSelection> tints;
    QStringList levels;
    for (const ReadingMark &mark : std::as_const(m_readingMarks)) {
        // A full-width tint without a selection covers the one screen line its cursor is on,
        // from edge to edge; a reading that wraps gets one for each of its screen lines.
        QTextEdit::ExtraSelection tint;
        tint.format.setBackground(readingTint(*mark.result.level));
        tint.format.setProperty(QTextFormat::FullWidthSelection, true);
        const QTextDocument *document = Memo1->document();
        const QTextBlock last = document->findBlock(mark.lines.selectionEnd());
        for (QTextBlock block = document->findBlock(mark.lines.selectionStart()); block.isValid();
             block = block.next()) {
            const QTextLayout *layout = block.layout();
            const int lines = layout ? qMax(layout->lineCount(), 1) : 1;
            for (int i = 0; i < lines; ++i) {
                tint.cursor = QTextCursor(block);
                if (layout && i < layout->lineCount())
                    tint.cursor.setPosition(block.position() + layout->lineAt(i).textStart());
                tints.append(tint);
            }
            if (block == last)
                break;
        }
        levels.append(u"%1：%2，%3"_s.arg(mark.result.city, QString::number(*mark.result.index),
            LookupResult::levelWords(*mark.result.level)));
    }
    // The tint is drawn behind the text, not part of it: the text, what is copied and the
    // duplicate check see the reading as it is.
    Memo1->setExtraSelections(tints);
    // A tint says nothing to someone who cannot see it: the level is in the description too.
    const QString description =
        levels.isEmpty() ? m_resultsDescription : m_resultsDescription + u"。"_s + levels.join(u"；"_s);
    if (Memo1->accessibleDescription() != description)
        Memo1->setAccessibleDescription(description);
}

TrendWindow *TForm1::showTrend(const QString &city)
{
    QPointer<TrendWindow> &window = m_trendWindows[city];
    // A window just closed deletes itself once the event loop runs: the city gets a new one.
    if (!window || !window->isVisible()) {
        // The trend windows open before this one, each a step down and to the right of the last.
        int open = 0;
        for (const QPointer<TrendWindow> &other : std::as_const(m_trendWindows))
            open += other && other != window && other->isVisible();
        const LookupParts parts = WebBrowser1->parts();
        window = new TrendWindow(city, parts.settings, parts.transport(), m_shellOpen, this);
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
        window->setGeometry(TrendWindow::placement(
            window->sizeHint(), window->minimumSizeHint(), frameGeometry(), screen, open));
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->fetch();
    return window;
}

QString TForm1::readingCityAt(const QPoint &position) const
{
    // Below the last line the nearest position is still the text's end: only a point on a line
    // is on a reading.
    const QTextCursor cursor = Memo1->cursorForPosition(position);
    const QRect line = Memo1->cursorRect(cursor);
    if (position.y() < line.top() || position.y() > line.bottom())
        return {};
    const int at = cursor.position();
    for (const ReadingMark &mark : m_readingMarks) {
        if (at >= mark.lines.selectionStart() && at <= mark.lines.selectionEnd())
            return mark.result.city;
    }
    return {};
}

QMenu *TForm1::resultsMenu(const QPoint &position)
{
    QMenu *menu = Memo1->createStandardContextMenu(position);
    const QString city = readingCityAt(position);
    if (!city.isEmpty()) {
        menu->addSeparator();
        QAction *trend = menu->addAction(WindowSentences::viewTrend());
        connect(trend, &QAction::triggered, this, [this, city] { showTrend(city); });
    }
    return menu;
}

void TForm1::ComboBox_UrlDblClick(QObject *)
{
    ComboBox_Url->clear();
    ComboBox_Url->clearEditText();
}

void TForm1::ComboBox_UrlKeyPress(QObject *, QChar)
{
    Button3->setDefault(true);
}

QStringList TForm1::memoLines() const
{
    QStringList lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines;
}

void TForm1::WebBrowser1StatusTextChange(QObject *, const QString &Text)
{
    if (Text != WebBrowser::CompleteStatus)
        return;
    // The empty page the browser is parked on says nothing.
    const std::optional<LookupResult> &result = WebBrowser1->lookupResult();
    if (!result)
        return;
    if (m_lookupState == LookupState::Loading)
        endLookup(*result);
    // A page whose passage had no figure still gives its line, before the second source's reading.
    bool added = false;
    if (!result->searchLine.isEmpty() && !ResultLines::holds(memoLines(), result->searchLine)) {
        LookupResult pageLine;
        pageLine.line = result->searchLine;
        appendReading(pageLine);
        added = true;
    }
    // The line names the city the reading was searched for, whatever the box shows by now.
    if (!result->line.isEmpty() && !ResultLines::holds(memoLines(), result->line)) {
        appendReading(*result);
        added = true;
    }
    if (!added)
        return;
    WebBrowser1->Stop();
    WebBrowser1->Navigate(AddressPolicy::emptyPage());
}

void TForm1::WebBrowser1NewWindow2(QObject *, bool *Cancel)
{
    *Cancel = true;
}
