#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class SilentPage;

// The hidden browser the lookup runs in: a Qt WebEngine page that is never shown, behind the
// small interface the window needs — Silent, Stop, Navigate, the body text of the loaded page,
// a status text that becomes "完成" at the end of every page load, and a new-window event that
// can be cancelled.
//
// The widget itself only holds the place in the window; the engine starts on first use (or
// on warmUp()), so it never delays the window's first paint. Nothing is kept between runs: the
// profile is off the record and its data folder is a temporary one, removed on exit.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr QStringView CompleteStatus = u"完成";

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    bool Silent() const { return m_silent; }
    void setSilent(bool silent);

    // Abandons any load in progress.
    void Stop();
    // Starts loading the address and returns at once; the page arrives later.
    void Navigate(const QUrl &address);
    void Navigate(const QString &address) { Navigate(QUrl(address)); }

    // The inner text of the loaded document's body as read when its load ended; a document
    // without a body (or none at all) reads as empty text.
    QString bodyText() const { return m_bodyText; }
    // The address of the current document.
    QUrl LocationURL() const;
    // Whether a load is under way (from Navigate until its completion is reported).
    bool isBusy() const { return m_busy; }

    // Starts the engine now, so that the first lookup does not wait for it.
    void warmUp();

    // The engine page, created on first use; for tests and diagnostics.
    SilentPage *page();

Q_SIGNALS:
    void StatusTextChange(QObject *ASender, const QString &Text);
    void NewWindow2(QObject *ASender, bool *Cancel);

private:
    void createPage();
    void watchForHungPage();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void readBodyText();
    // Polls the current document until it has loaded (and, with an address, is at that
    // address), then reads its text; a newer load or read ends the polling.
    void awaitDocument(quint64 serial, const QUrl &address);

    QTemporaryDir m_dataDir;
    std::unique_ptr<QWebEngineProfile> m_profile; // must outlive the page
    std::unique_ptr<SilentPage> m_page;
    bool m_silent = false;
    bool m_busy = false;
    // The end of a load arrives through a queued call, so the end of an abandoned load can
    // follow a new Navigate. Until the engine reports a load as started, or the end of a load
    // of the new address (or of where it was redirected to), ends of other loads are ignored.
    QUrl m_pending;
    // Each body-text read carries a number; a read overtaken by a newer load or read is dropped.
    quint64 m_readSerial = 0;
    QString m_bodyText;
    // Whether the page has a document whose renderer can be asked anything.
    bool m_hasDocument = false;
    quint64 m_probeSerial = 0;
    bool m_probeAnswered = false;
    static constexpr int HungPageMs = 1500;
};
