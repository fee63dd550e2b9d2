// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Application.h"
#include "Startup.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setUpApplication(app);
    app.quitOnTerminationSignals();

    // Declared after app, so the window is destroyed before the application object that widgets
    // need.
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
