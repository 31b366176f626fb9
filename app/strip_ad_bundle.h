// Task 3 with the longest wait for each run of the companion tool, and the longest time to go
// on retrying a file step that another process blocks, as parameters, so that tests can give
// up sooner than the program does.
#pragma once

inline constexpr unsigned long kToolWaitMs = 60000;
inline constexpr unsigned long kRetryMs = 10000;

void StripAdBundleWaiting(unsigned long toolWaitMs, unsigned long retryMs);
