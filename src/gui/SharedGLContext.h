// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// Makes the GL context that Qt WebEngine shares its own contexts with, once. The engine
// normally has Qt make it before the application object exists (Qt::AA_ShareOpenGLContexts),
// which costs every start; the program makes it only when the engine is about to load.
// Returns false when no GL context can be had; the engine then renders without one.
bool createSharedGLContext();
