// The updraft binary: the command line lives in the driver library, so tests
// and benchmarks can play the game in-process the same way.
#include <iostream>

#include "app/driver/Driver.h"

int main(int argc, char** argv) {
  // The desktop front end plugs in here once it is built in.
  return ud::driverMain(argc, argv, ud::WindowFrontEnd{}, std::cout, std::cerr);
}
