#pragma once

class Application;

// Sets the application object up as the program starts it: the "Light" style and the
// application title. The program, its tests and its benchmarks all start this way.
void setUpApplication(Application &app);
