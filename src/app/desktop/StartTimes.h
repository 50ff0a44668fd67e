// How long the window takes to its first drawn frame, phase by phase: with
// UPDRAFT_START_TIMES set, each mark writes one line to stderr with the time
// since the process started and since the mark before. Unset, a mark costs
// one test of a flag read once.
#pragma once

namespace ud::desktop {

// `phase` has just ended.
void markStart(const char* phase);

}  // namespace ud::desktop
