#pragma once

class Application;

// The start-up of the program and its window set.
namespace program {

// Makes the window set in its fixed order: Form1, Form2, Form3, Form4, Form6, Form7 and last
// the data window Form5, which opens the record table and completes the bindings to it.
// Throws when a window cannot be made (typically: the record table cannot be opened).
void createWindows();

// Destroys the window set and clears the global references.
void destroyWindows();

// Splash, window set, pause, message loop; always returns 0. A start-up error is shown and
// ends the program before the main window is ever shown.
int run(Application& app);

}  // namespace program
