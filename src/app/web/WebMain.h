// The game's start in the browser: main() of the web build, and the entry
// points the page calls (README.md beside this file).
#pragma once

namespace ud::web {

// Loads the saved data directory from IndexedDB, then plays as the native
// binary would with these arguments (in the window's frame loop, driven by
// the browser). Returns at once.
int webMain(int argc, char** argv);

}  // namespace ud::web
