// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "SharedGLContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Qt GUI's private setter for the global share context (qopenglcontext_p.h). Qt offers no public
// way to set it after the application object exists; Qt WebEngine reads it when it loads and
// crashes on its first page without it. Checked with Qt 6.4 (Debian 12); the symbol has been
// exported by Qt GUI since Qt 5.
#include <QtGui/private/qopenglcontext_p.h>

bool createSharedGLContext()
{
    if (qt_gl_global_share_context())
        return true;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    return true;
}
