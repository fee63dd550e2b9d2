// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#pragma once

// Gives Qt WebEngine the global share context it looks for when its library loads, without
// making a GL context. Call it before loading the engine; later calls do nothing.
void provideSharedGLContext();
