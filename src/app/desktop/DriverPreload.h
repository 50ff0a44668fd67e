// Loads the OpenGL driver's libraries on a thread of their own while SDL
// starts. Mesa's driver (one file for every GPU it drives, with LLVM inside)
// takes longer to map and relocate than SDL takes to reach the display; the
// window's context then finds it loaded. It is only a head start: a library
// not found here is loaded as usual when the context asks for it. Nothing
// to do in the browser.
#pragma once

#include <thread>

namespace ud::desktop {

class DriverPreload {
 public:
  DriverPreload();
  ~DriverPreload();  // waits for the loads (they stay loaded)
  DriverPreload(const DriverPreload&) = delete;
  DriverPreload& operator=(const DriverPreload&) = delete;

 private:
  std::thread loader_;
};

}  // namespace ud::desktop
