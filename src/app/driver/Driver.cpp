#include "app/driver/Driver.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/driver/AssetPaths.h"
#include "app/driver/Player.h"
#include "app/driver/Script.h"
#include "platform/store/Store.h"

namespace ud {

Driver::Driver(DriverOptions options) : options_(std::move(options)) {}
Driver::~Driver() = default;

int Driver::run(std::string_view scriptText) {
  if (begin(scriptText))
    while (step()) {
    }
  return finish();
}

bool Driver::begin(std::string_view scriptText) {
  records_.clear();
  error_.clear();
  failures_.clear();
  player_.reset();
  code_ = kExitOk;
  const std::string& name = options_.scriptName;

  Result<std::vector<Command>> script = parseScript(scriptText, name);
  if (!script) {
    error_ = script.error().message();
    code_ = kExitUsage;
    return false;
  }
  if (!(options_.frameRate > 0.0) || !std::isfinite(options_.frameRate)) {
    error_ = "the frame rate must be a positive number";
    code_ = kExitUsage;
    return false;
  }
  std::string assets = options_.assetsDir.empty() ? defaultAssetsDir() : options_.assetsDir;
  std::string scene = options_.scene;
  if (scene.empty()) {
    Result<std::string> first = firstScene(assets);
    if (!first) {
      error_ = first.error().message();
      code_ = kExitUsage;
      return false;
    }
    scene = std::move(*first);
  }

  player_ = std::make_unique<Player>(*this);
  Player& s = *player_;
  s.script = std::move(*script);
  for (std::size_t pos = 0; pos <= scriptText.size();) {
    std::size_t nl = scriptText.find('\n', pos);
    if (nl == std::string_view::npos) nl = scriptText.size();
    std::string_view l = scriptText.substr(pos, nl - pos);
    while (!l.empty() && std::isspace(static_cast<unsigned char>(l.front()))) l.remove_prefix(1);
    while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.remove_suffix(1);
    s.sourceLines.push_back(l);
    pos = nl + 1;
  }
  Status started = fail("cannot start");
  try {
    started = s.start(options_, assets, scene);
  } catch (const std::exception& x) {  // another engine running, say
    started = fail(std::string("cannot start: ") + x.what());
  }
  if (!started) {
    error_ = started.error().message();
    code_ = kExitUsage;
    s.started = false;
    return false;
  }
  // A game may ask to quit while its first scene builds.
  if (s.engine->app().quitRequested) s.quit();
  return true;
}

bool Driver::step() {
  if (!player_ || !player_->started || !error_.empty()) return false;
  Player& s = *player_;
  try {
    Result<bool> more = s.step();
    if (more) return *more;
    error_ = more.error().within(options_.scriptName + ":" + std::to_string(s.line)).message();
  } catch (const std::exception& x) {
    // A fault in the driver itself; the game's own are caught by the engine.
    error_ = options_.scriptName + ":" + std::to_string(s.line) + ": " + x.what();
  }
  code_ = kExitUsage;
  return false;
}

bool Driver::midCommand() const {
  return player_ && (player_->framesLeft > 0 || player_->waiting);
}

int Driver::finish() {
  if (!player_) return code_;
  {
    Player& s = *player_;
    if (s.started) {
      if (error_.empty()) {
        s.scriptFinished();
        code_ = s.failed ? kExitExpectFailed : kExitOk;
      }
      s.dropUndelivered();
      std::vector<std::string> undeclared;
      for (auto& [text, n] : s.undeclaredErrors()) undeclared.push_back(std::move(text));
      if (Status r = s.recorder.finish(s.ended, undeclared); !r && error_.empty()) {
        error_ = r.error().message();
        code_ = kExitUsage;
      }
    }
    s.stopSdks();
    // The final save, while the log file and the trace still listen: a
    // failure is written to both and is the run's outcome.
    if (s.store && !s.store->close() && code_ == kExitOk) {
      error_ = "the final save failed: this run's progress is lost (the log says why)";
      code_ = kExitSaveFailed;
    }
    s.record({{"kind", "end"}, {"exit", code_}});
    s.trace.flush();
    if (options_.keepRecords) records_ = s.trace.records();
  }
  player_.reset();
  return code_;
}

// --- start-up helpers ------------------------------------------------------

std::string defaultAssetsDir() {
  return chooseAssetsDir(assetSearch());
}

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
    return std::string(xdg) + "/updraft";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/updraft";
  return ".local/share/updraft";
}

Result<std::string> firstScene(const std::string& assetsDir) {
  std::string path = assetsDir + "/scenes/order.json";
  std::ifstream in(path);
  if (!in) return fail("cannot read the scene order (it names the first scene)", path);
  std::stringstream text;
  text << in.rdbuf();
  Json j = Json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object", path);
  auto first = j.find("first");
  if (first == j.end() || !first->is_string() || first->get<std::string>().empty())
    return fail("\"first\" must name the first scene", path);
  return first->get<std::string>();
}

}  // namespace ud
