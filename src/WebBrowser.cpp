#include "WebBrowser.h"

#include "SilentPage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>

Q_LOGGING_CATEGORY(lcBrowser, "lumora.browser", QtWarningMsg)

// Read in the program's own script world: the page's scripts cannot redefine what it sees.
static const QString ReadBodyText =
    u"(function () { var b = document.body; "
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
    createPage();
    return m_page.get();
}

void WebBrowser::createPage()
{
    m_page = std::make_unique<SilentPage>(m_profile.get());
    m_hasDocument = false;
    m_page->setSilent(m_silent);
    m_page->setNewWindowHandler([this] {
        bool cancel = false;
        emit NewWindow2(this, &cancel);
        return cancel;
    });
    connect(m_page.get(), &SilentPage::mainFrameNavigation, this,
        [this](const QUrl &url, QWebEnginePage::NavigationType type) {
            if (!m_pending.isEmpty() && type == QWebEnginePage::NavigationTypeRedirect)
                m_pending = url;
        });
    connect(m_page.get(), &QWebEnginePage::loadingChanged, this, &WebBrowser::onLoadingChanged);
}

void WebBrowser::watchForHungPage()
{
    // A page whose script never gives the renderer back would hold every later load with it.
    // Whether the renderer still answers is asked right after a new load; if it has not
    // answered in time while that load is still to come, the lookup starts over in a new page.
    const quint64 probe = ++m_probeSerial;
    m_probeAnswered = false;
    QPointer<WebBrowser> self(this);
    m_page->runJavaScript(u"0"_qs, QWebEngineScript::ApplicationWorld, [self, probe](const QVariant &) {
        if (self && probe == self->m_probeSerial)
            self->m_probeAnswered = true;
    });
    QTimer::singleShot(HungPageMs, this, [this, probe] {
        if (probe != m_probeSerial || m_probeAnswered || m_pending.isEmpty())
            return;
        qCDebug(lcBrowser) << "the page does not answer; loading" << m_pending << "in a new one";
        const QUrl address = m_pending;
        ++m_readSerial;
        m_page.reset();
        createPage();
        m_page->load(address);
    });
}

void WebBrowser::Stop()
{
    ++m_readSerial;
    m_busy = false;
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
}

void WebBrowser::Navigate(const QUrl &address)
{
    SilentPage *p = page();
    ++m_readSerial;
    m_pending = address;
    m_busy = true;
    qCDebug(lcBrowser) << "navigate" << address;
    p->load(address);
    if (m_hasDocument)
        watchForHungPage();
}

QUrl WebBrowser::LocationURL() const
{
    return m_page ? m_page->url() : QUrl();
}

void WebBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // Once a load has started after Navigate, the engine has moved on: every end reported from
    // then on is the new load's, wherever it was redirected.
    const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    const bool current = started || m_pending.isEmpty() || info.url() == m_pending;
    qCDebug(lcBrowser) << info.status() << info.url() << info.errorCode()
                       << (current ? "" : "(stale, ignored)");
    if (!current) {
        // The engine may fold the new load into the end it reports for the old one (it does
        // when the old page's script still holds the renderer), and then reports nothing more.
        // So the document itself is watched until the new address has loaded.
        awaitDocument(++m_readSerial, m_pending);
        return;
    }
    m_pending.clear();
    m_hasDocument = true;
    if (started)
        m_busy = true;
    else if (info.url() != m_page->url())
        awaitDocument(++m_readSerial, {}); // a navigation away was refused; the document loads on
    else
        readBodyText();
}

void WebBrowser::awaitDocument(quint64 serial, const QUrl &address)
{
    QPointer<WebBrowser> self(this);
    m_page->runJavaScript(u"[location.href, document.readyState]"_qs, QWebEngineScript::ApplicationWorld,
        [self, serial, address](const QVariant &result) {
            if (!self || serial != self->m_readSerial)
                return;
            const bool forPending = !address.isEmpty();
            if (forPending && self->m_pending != address)
                return; // the engine has reported the new load after all
            const QVariantList document = result.toList();
            const bool loaded = document.size() == 2 && document[1].toString() == u"complete" &&
                (!forPending || QUrl(document[0].toString()) == address);
            if (!loaded) {
                QTimer::singleShot(
                    100, self, [self, serial, address] { self->awaitDocument(serial, address); });
                return;
            }
            if (forPending) {
                qCDebug(lcBrowser) << "loaded without a report:" << address;
                self->m_pending.clear();
            }
            self->readBodyText();
        });
}

void WebBrowser::readBodyText()
{
    const quint64 serial = ++m_readSerial;
    QPointer<WebBrowser> self(this);
    m_page->runJavaScript(
        ReadBodyText, QWebEngineScript::ApplicationWorld, [self, serial](const QVariant &text) {
            if (!self || serial != self->m_readSerial)
                return;
            self->m_bodyText = text.toString();
            qCDebug(lcBrowser) << "complete," << self->m_bodyText.size() << "code units of text";
            self->m_busy = false;
            emit self->StatusTextChange(self, QString(CompleteStatus.toString()));
        });
}
