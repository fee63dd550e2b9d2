#include "WebBrowser.h"

#include "SilentPage.h"

#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>

// Read in the program's own script world: the page's scripts cannot redefine what it sees.
static const QString ReadBodyText = u"(function () { var b = document.body; "
                                    u"return b && typeof b.innerText === 'string' ? b.innerText : ''; })()"_qs;

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

WebBrowser::~WebBrowser()
{
    ++m_readSerial; // a read still under way must not reach a half-destroyed object
    m_page.reset();
    m_profile.reset();
}

void WebBrowser::setSilent(bool silent)
{
    m_silent = silent;
    if (m_page)
        m_page->setSilent(silent);
}

void WebBrowser::warmUp()
{
    page();
}

SilentPage *WebBrowser::page()
{
    if (m_page)
        return m_page.get();

    // No storage name: an off-the-record profile, with cookies, cache and history in memory.
    // Its few remaining files go to a temporary folder that is removed on exit.
    m_profile = std::make_unique<QWebEngineProfile>();
    if (m_dataDir.isValid()) {
        m_profile->setPersistentStoragePath(m_dataDir.filePath(u"storage"_qs));
        m_profile->setCachePath(m_dataDir.filePath(u"cache"_qs));
    }
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    m_page = std::make_unique<SilentPage>(m_profile.get());
    m_page->setSilent(m_silent);
    m_page->setNewWindowHandler([this] {
        bool cancel = false;
        emit NewWindow2(this, &cancel);
        return cancel;
    });
    connect(m_page.get(), &QWebEnginePage::loadStarted, this, &WebBrowser::onLoadStarted);
    connect(m_page.get(), &QWebEnginePage::loadFinished, this, &WebBrowser::onLoadFinished);
    return m_page.get();
}

void WebBrowser::Stop()
{
    ++m_readSerial;
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

void WebBrowser::Navigate(const QUrl &address)
{
    SilentPage *p = page();
    ++m_readSerial;
    m_awaitingStart = true;
    m_busy = true;
    p->load(address);
}

QUrl WebBrowser::LocationURL() const
{
    return m_page ? m_page->url() : QUrl();
}

void WebBrowser::onLoadStarted()
{
    m_awaitingStart = false;
    m_busy = true;
}

void WebBrowser::onLoadFinished()
{
    if (m_awaitingStart)
        return;
    const quint64 serial = ++m_readSerial;
    QPointer<WebBrowser> self(this);
    m_page->runJavaScript(ReadBodyText, QWebEngineScript::ApplicationWorld, [self, serial](const QVariant &text) {
        if (!self || serial != self->m_readSerial)
            return;
        self->m_bodyText = text.toString();
        self->m_busy = false;
        emit self->StatusTextChange(self, QString(CompleteStatus.toString()));
    });
}
