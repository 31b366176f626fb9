// The three failures that end the program: an error box owned by no window, then the process
// ends at once with exit code -1. The exit routine does not run and worker threads end too.
#pragma once

#include <cstddef>

[[noreturn]] void FatalWindowNotLoaded();
// Called on whichever thread could not get the memory, with the bytes it asked for.
[[noreturn]] void FatalOutOfMemory(std::size_t bytes);
// An outside library, or a routine in it, missing at its first call.
[[noreturn]] void FatalMissingRoutine(const char* library, const char* routine);
