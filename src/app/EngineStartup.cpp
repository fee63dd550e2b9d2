// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "EngineStartup.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QtGlobal>

// Qt GUI's private setter for the global share context (qopenglcontext_p.h); Qt offers no public
// way to set it once the application object exists. The symbol has been exported since Qt 5.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qopenglcontext_p.h>
#include <qpa/qplatformintegration.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr char XcbGlVariable[] = "QT_XCB_GL_INTEGRATION";
constexpr char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// Whether the program itself set the X11 GL variable, and so takes it back.
bool xcbGlSetHere = false;

// Chromium switches whose value is a comma-separated list, with what the program adds to each.
struct ListSwitch
{
    QByteArrayView prefix;
    QByteArrayView ours;
};

const ListSwitch ListSwitches[] = {
    // Scripts run in V8's interpreter only: no code generated at run time, and no WebAssembly,
    // where V8's worst flaws have been; this engine gets no fixes for them. --no-expose-wasm is
    // given outright, as --jitless alone prints a warning that it implies it. V8's old space is
    // capped at 1 GiB. The cap counts more than the page's own objects: a search page needs a few
    // dozen MiB under it, but reading a 20 MB page needs more than 512 MiB. A page whose script
    // allocates without end meets the cap, and only its renderer ends, instead of taking some
    // 4 GiB of the machine's memory first.
    {"--js-flags=", "--jitless,--no-expose-wasm,--max-old-space-size=1024"},
    // Private Network Access: a page from the internet gets no answer from private or local
    // addresses. The engine first asks the target with an OPTIONS preflight (no body, no
    // cookies) and goes on only if the target allows it outright, which ordinary services on a
    // machine or a home network do not. The check is made on the address a connection reached,
    // so it also covers names that resolve to such addresses, and redirects, which Qt WebEngine
    // starts to follow before the request interceptor hears of them.
    {"--enable-features=",
        "BlockInsecurePrivateNetworkRequests,BlockInsecurePrivateNetworkRequestsFromPrivate,"
        "BlockInsecurePrivateNetworkRequestsFromUnknown,BlockInsecurePrivateNetworkRequestsForNavigations,"
        "PrivateNetworkAccessSendPreflights,PrivateNetworkAccessRespectPreflightResults,"
        "PrivateNetworkAccessForWorkers"},
};

// Adds the program's flags to those already in the environment. Qt splits the variable at
// spaces, and Chromium keeps only the last of a repeated switch, so each list switch is given
// once, with what was there before and the program's own values.
QByteArray withProgramFlags(const QByteArray &existing, bool asRoot)
{
    QByteArrayList flags;
    QByteArrayList lists[std::size(ListSwitches)];
    for (const QByteArray &flag : existing.split(' ')) {
        if (flag.isEmpty())
            continue;
        bool listed = false;
        for (size_t i = 0; i < std::size(ListSwitches) && !listed; ++i) {
            if (flag.startsWith(ListSwitches[i].prefix)) {
                lists[i] << flag.mid(ListSwitches[i].prefix.size());
                listed = true;
            }
        }
        if (!listed)
            flags << flag;
    }
    for (size_t i = 0; i < std::size(ListSwitches); ++i) {
        lists[i] << ListSwitches[i].ours.toByteArray();
        flags << ListSwitches[i].prefix.toByteArray() + lists[i].join(',');
    }
    // The page is never shown: nothing for a GPU to draw, and no GL context or driver for the
    // engine to make or load.
    if (!flags.contains("--disable-gpu"))
        flags << "--disable-gpu";
    // WebRTC gets no UDP outside a proxy: no local addresses gathered for the page to read.
    flags << "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    // The engine keeps a second zygote, outside the sandbox, from which to start helpers that run
    // without one (a network or audio service of their own). This engine's network service runs
    // in the program's process and its page plays nothing, so that zygote would only sit there,
    // holding some 10 MiB; a helper that is ever wanted is started directly instead. The zygote
    // the pages' renderers come from, and their sandbox, stay as they are.
    flags << "--no-unsandboxed-zygote";
    // Where it may raise a priority again (as root), the engine runs the renderer of a page
    // nobody sees as a background process, below the program's own CPU priority, so that
    // anything else, the program's own window included, comes first. Here the user waits for
    // that very page: its renderer keeps the program's priority, as it does for other users.
    flags << "--disable-renderer-backgrounding";
    // Chromium refuses to start its sandbox as root. The switch, unlike Qt's
    // QTWEBENGINE_DISABLE_SANDBOX, turns it off without a line on stderr.
    if (asRoot)
        flags << "--no-sandbox";
    return flags.join(' ');
}

QtMessageHandler previousHandler = nullptr;

// With no GL context to draw with (see provideSharedGLContext()), the engine says once, as a
// warning, that it found no graphics backend; it then composites in software, which a page that
// is never shown does not even use. Every other message goes on as before.
void withoutGraphicsBackendNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.trimmed() == u"No suitable graphics backend found")
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

void provideSharedGLContext()
{
    // Qt WebEngine 6.4, loaded after the application object, warns when there is no share
    // context and, on every platform (X11 with or without a GL driver, offscreen, with
    // --disable-gpu or software Qt Quick alike), crashes making its first page: it reads the
    // context's format. It draws with it only when its GPU side is on, which the program turns
    // off (--disable-gpu): the page is never shown. So the context is never created, and no GL
    // driver is loaded for it.
    if (!qt_gl_global_share_context())
        qt_gl_set_global_share_context(new QOpenGLContext(QCoreApplication::instance()));
}

} // namespace

namespace EngineStartup {

void beforeHeadlessApplication()
{
    // No window is shown, so none needs a display: the offscreen platform draws into memory,
    // and without the display variables nothing (GL included) reaches for one, over ssh too.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
}

int &beforeWindowApplication(int &argc)
{
    // The window draws with the CPU and the engine's page is never shown, yet X11's GLX
    // integration loads the system's GL driver (with Mesa: libGLX_mesa, swrast_dri and libLLVM)
    // as soon as the engine asks whether GL may be used from threads. With the variable at "none"
    // there is no GL integration to ask. A choice the user made is kept.
    xcbGlSetHere = !qEnvironmentVariableIsSet(XcbGlVariable);
    if (xcbGlSetHere)
        qputenv(XcbGlVariable, "none");
    return argc;
}

void afterWindowApplication()
{
    if (!xcbGlSetHere)
        return;
    // X11 reads the variable the first time it is asked about OpenGL; it is asked now, so that
    // the variable can go: programs started from here (the engine's helpers, a browser opened
    // on a link) get the environment the program was given.
    QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::OpenGL);
    qunsetenv(XcbGlVariable);
    xcbGlSetHere = false;
}

void beforePluginLoads()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    provideSharedGLContext();
#ifdef __GLIBC__
    // A very large page's text passes through the program's own heap. Once glibc has freed one
    // large block it raises its threshold for giving large blocks mappings of their own; later
    // ones then come from the heap, which is never given back. Pinned, they are returned.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    bool asRoot = false;
#ifdef Q_OS_UNIX
    asRoot = geteuid() == 0;
#endif
    // With the variable set, Qt also passes none of the program's own arguments on to Chromium,
    // not even those after --webEngineArgs.
    qputenv(FlagsVariable, withProgramFlags(qgetenv(FlagsVariable), asRoot));
    // The engine reports its start-up parameters as information; the program logs nothing.
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.info=false"_s);
    previousHandler = qInstallMessageHandler(withoutGraphicsBackendNotice);
}

} // namespace EngineStartup
