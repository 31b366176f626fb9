// Filled in by the handlers still to come (QQ folder and the remove-ads command).
#include "app/routines.h"

void OnMainWindowCreated() {}
void OnPathLabelMouseDown(std::uint32_t, std::uint32_t) {}
void OnRemoveAdsClicked() {}
