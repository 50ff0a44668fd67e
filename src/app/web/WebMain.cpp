#include "app/web/WebMain.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/Desktop.h"
#include "app/desktop/FrameLoop.h"
#include "app/web/Page.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"

namespace ud::web {

namespace {

constexpr const char* kAssetsDir = "/assets";
constexpr const char* kDataDir = "/data";
constexpr const char* kPageScript = "/tmp/page.script";

std::vector<std::string> gArgs;  // the run that waits for the data directory
bool gAsked = false;             // one run per page

// /data is IndexedDB's: read it in before the game opens the store.
EM_JS(void, loadDataDir, (), {
  try {
    FS.mkdir("/data");
  } catch (e) {
  }
  FS.mount(IDBFS, {}, "/data");
  FS.syncfs(
      true, function(err) {
        if (err) console.warn("updraft: the saved store could not be read: " + err);
        Module._ud_web_data_ready();
      });
});

EM_JS(void, tellEnded, (int code), {
  if (Module.updraftEnded) Module.updraftEnded(code);
});

// Starts the run once the data directory is in; false when a run was
// already asked for on this page.
bool ask(std::vector<std::string> args) {
  if (gAsked) {
    std::cerr << "updraft: the game is already running on this page (reload it to play again)\n";
    return false;
  }
  gAsked = true;
  gArgs = {"updraft", "--assets", kAssetsDir, "--data-dir", kDataDir};
  gArgs.insert(gArgs.end(), args.begin(), args.end());
  loadDataDir();
  return true;
}

}  // namespace

int webMain(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return ask(std::move(args)) ? 0 : 2;
}

}  // namespace ud::web

extern "C" {

// The data directory is in: play.
EMSCRIPTEN_KEEPALIVE void ud_web_data_ready() {
  std::vector<char*> argv;
  for (std::string& a : ud::web::gArgs) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int code = ud::desktop::desktopMain(static_cast<int>(argv.size() - 1), argv.data());
  // A run that never reached the frame loop (bad options, no WebGL2) ends here.
  if (!ud::desktop::frameLoopRunning()) ud::web::tellEnded(code);
}

EMSCRIPTEN_KEEPALIVE int ud_web_play(const char* args) {
  return ud::web::ask(ud::web::splitArgs(args ? args : "")) ? 0 : 2;
}

EMSCRIPTEN_KEEPALIVE int ud_web_play_script(const char* script, const char* args) {
  if (!script) script = "";
  {
    std::ofstream out(ud::web::kPageScript, std::ios::binary);
    out << script;
    if (!out) {
      std::cerr << "updraft: cannot keep the page's script\n";
      return 2;
    }
  }
  std::vector<std::string> all = ud::web::scriptArgs(script);
  for (std::string& a : ud::web::splitArgs(args ? args : "")) all.push_back(std::move(a));
  all.insert(all.end(), {"--script", ud::web::kPageScript, "--trace", "-"});
  return ud::web::ask(std::move(all)) ? 0 : 2;
}

// The page is hidden or left: save the store now; the save's sync keeps it.
EMSCRIPTEN_KEEPALIVE void ud_web_page_hidden() {
  if (ud::Engine::exists()) ud::Engine::current().store().save();
}

}  // extern "C"

#endif
