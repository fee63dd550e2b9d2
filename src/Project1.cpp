/*
 * Starts the program; the engine is prepared first because its attribute must precede the
 * application object.
 */
#include "Application.h"
#include "LightStyle.h"
#include "Unit1.h"
#include "WebEngineSetup.h"

int main(int argc, char *argv[])
{
    prepareWebEngine();
    Application app(argc, argv);
    applyStyle(app, u"Light"_qs);
    app.setTitle(u"Ventaro"_qs);
    app.quitOnTerminationSignals();

    TForm1 Form1;
    Form1.show();
    return app.exec();
}
