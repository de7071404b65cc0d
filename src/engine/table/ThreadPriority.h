#pragma once

// Lowers the calling thread's priority below the program's other threads. The workers that
// read ahead after an open (the row ids, the folded keys) run so, so that the window's thread,
// which serves the user's keystrokes and paints, gets the processor whenever it wants it, and
// the workers get what is left. Nothing where the system has no such priority of a thread.
void lowerThreadPriority();
