#pragma once

#include <functional>

// Runs a command of the tool as its main() does: flushes the standard output at the end, and
// turns every error into one line on the standard error and the tool's exit code for it.
int runGuarded(const std::function<int()>& command);
