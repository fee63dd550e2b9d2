// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

#include "ui_Unit1.h"

#include "CityLookups.h"
#include "LookupResult.h"
#include "PluginLoader.h"
#include "ShellOpen.h"
#include "StatusBar.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QWidget>

// Texts of the unit, filled when the window is created.
extern QString ProductCode;
extern QString ProductTitle;

class QMenu;
class TrendWindow;

// The program's one window: the city lookup, the index-level picture, the advertisement and the
// About tab, with the hidden browser the lookup runs in. Its controls keep their designer names:
// Button1 退出, Button2 软件更新, Button3 查询, Button4 清空, ComboBox_Url the city box, Memo1
// the results area, StatusBar1 the status bar, Edit_SoftVer the hidden version field, GroupBox1
// the off-screen holder of WebBrowser1 (docs/architecture.md has them all).
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    // The hosts default to the ones the program was configured with; tests pass their own. The
    // plugins are the program's unless another source is given (tests and benchmarks take the
    // ones in the build tree).
    explicit TForm1(PluginSource plugins = PluginLoader::program, QWidget *parent = nullptr);

    // The search host is the hidden browser's; the window only passes it on.
    QString searchHost() const { return WebBrowser1->searchHost(); }
    void setSearchHost(const QString &host) { WebBrowser1->setSearchHost(host); }
    // Where lookups look (the search host among them).
    void setSettings(const LookupSettings &settings) { WebBrowser1->setSettings(settings); }
    void setSiteHost(const QString &host);
    // How the window opens addresses in the user's own browser (ShellOpen unless replaced).
    void setShellOpener(ShellOpener opener) { m_shellOpen = std::move(opener); }

    // Opens the city's trend window, or raises it if it is open; either way it asks Open-Meteo
    // afresh. The only way the window reaches Open-Meteo outside a lookup.
    TrendWindow *showTrend(const QString &city);
    // The results area's context menu at a point of its viewport: the edit field's own entries,
    // and "查看趋势" on a reading's line. The caller owns the menu.
    QMenu *resultsMenu(const QPoint &position);

    // Handlers, named after the control and the event.
    void FormCreate(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Button3Click(QObject *Sender);
    void Button4Click(QObject *Sender);
    void ComboBox_UrlDblClick(QObject *Sender);
    void ComboBox_UrlKeyPress(QObject *Sender, QChar Key);
    void Image2Click(QObject *Sender);
    void WebBrowser1StatusTextChange(QObject *ASender, const QString &Text);
    void WebBrowser1NewWindow2(QObject *ASender, bool *Cancel);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class LookupState {
        Idle, // no lookup under way: the status bar shows the last one's outcome, if any
        Loading, // a lookup waits for its page
    };
    // A reading in the results area with a number: its lines are tinted in its level's colour.
    struct ReadingMark
    {
        QTextCursor lines; // spans the reading's lines, and follows them through edits
        LookupResult result;
    };

    QStringList memoLines() const;
    void startLookup(const CityLookup &lookup);
    void endLookup(const QString &outcome);
    // Ends the lookup with its result: its sentence, and the actions that go with it.
    void endLookup(const LookupResult &result);
    void showStatus(const QString &text);
    // `detail` says more than the sentence has room for, in its tooltip; `kept` is never shortened.
    void showStatus(const QString &text, const QStringList &shortenable,
        const QList<StatusBar::Action> &actions = {}, const QString &detail = {}, const QString &kept = {});
    void clearResults();
    void appendReading(const LookupResult &result);
    void updateReadingMarks();
    void openLink(const QUrl &address);
    // No browser took the address: the user gets it to open by hand, with 复制地址.
    void showAddressToOpen(const QUrl &address);
    void centerOnScreen();
    void afterFirstPaint();
    // The city of the reading whose lines hold the point of the results area, if any.
    QString readingCityAt(const QPoint &position) const;

    QString m_siteHost;
    ShellOpener m_shellOpen = ShellOpen;
    LookupState m_lookupState = LookupState::Idle;
    // The last lookup's city and search host: where its sentences may be shortened.
    QStringList m_lookupNames;
    QList<ReadingMark> m_readingMarks;
    QString m_resultsDescription;
    // The first paint has been asked for: what may wait for it is then started.
    bool m_painted = false;
    int m_aboutLabelWidth = 0;
    // One trend window per city; each deletes itself when closed.
    QHash<QString, QPointer<TrendWindow>> m_trendWindows;
};
