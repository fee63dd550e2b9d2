/*
 * Gives the passed application its look first, then its title.
 */
#include "Startup.h"

#include "Application.h"
#include "LightStyle.h"

void setUpApplication(Application &app)
{
    applyStyle(app, u"Light"_qs);
    app.setTitle(u"Ventaro"_qs);
}
