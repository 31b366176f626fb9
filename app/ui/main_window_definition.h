// The stored definition of the main window: the window, its ten controls, their captions,
// fonts, colours, skin images and the handlers bound to their events.
#pragma once

#include "kit/window_definition.h"

const kit::WindowDefinition& MainWindowDefinition();
