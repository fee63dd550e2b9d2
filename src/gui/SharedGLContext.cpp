// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "SharedGLContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Qt GUI's private setter for the global share context (qopenglcontext_p.h); Qt offers no public
// way to set it once the application object exists. The symbol has been exported since Qt 5.
#include <QtGui/private/qopenglcontext_p.h>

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
