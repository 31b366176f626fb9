// "Message.dll", the outside library behind MessageBox_Show (declared in app/routines.h).
#pragma once

// Unloads what MessageBox_Show loaded at its first call; a later call loads it again.
// One of the entry's end steps.
void UnloadOutsideLibraries();
