// Task 3 with the longest wait for each run of the companion tool as a parameter, so that
// tests can give up on a hanging tool sooner than the program does.
#pragma once

inline constexpr unsigned long kToolWaitMs = 60000;

void StripAdBundleWaiting(unsigned long toolWaitMs);
