// The updraft binary: the command line lives in the driver library, so tests
// and benchmarks can play the game in-process the same way.
#include <iostream>

#include "app/driver/Driver.h"
#if defined(__EMSCRIPTEN__)
#include "app/web/WebMain.h"
#elif defined(UD_HAVE_DESKTOP)
#include "app/desktop/Desktop.h"
#endif

int main(int argc, char** argv) {
#if defined(__EMSCRIPTEN__)
  return ud::web::webMain(argc, argv);  // the page: IndexedDB first, then the window's loop
#elif defined(UD_HAVE_DESKTOP)
  return ud::desktop::desktopMain(argc, argv);  // the window, its options, then driverMain
#else
  return ud::driverMain(argc, argv, ud::WindowFrontEnd{}, std::cout, std::cerr);
#endif
}
