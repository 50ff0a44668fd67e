// Shared pieces of the menu and shop tests: a fixture that adds the shared
// click sound and keeps one journal of what the screens do, in order (clicks,
// panels shown, opened addresses, log lines such as the analytics ones), and
// a small probe that notes when an object is shown.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../missions/ComponentTestUtil.h"
#include "core/SoundManager.h"
#include "platform/audio/Audio.h"

namespace comptest {

// Writes "shown <object name>" to the log each time its object is shown.
class ShownProbe : public ud::Component {
  UD_COMPONENT(ShownProbe)
  int shown = 0;
  void onEnable() override {
    ++shown;
    ud::log("shown " + gameObject().name());
  }
};

class MenuTest : public ComponentTest {
 protected:
  MenuTest() {
    journalSink_ =
        ud::addLogSink([this](const ud::LogLine& line) { journal.push_back(line.text); });
    engine().setTrace([this](const ud::Json& r) {
      const std::string kind = r.value("kind", "");
      if (kind == "sound") journal.push_back("sound " + r.value("clip", ""));
      if (kind == "open") journal.push_back("open " + r.value("url", ""));
    });
    SoundManager& sounds = add<SoundManager>("SoundManager");
    ud::AudioSource& speaker = sounds.gameObject().addComponent<ud::AudioSource>();
    speaker.playOnEnable = false;
    sounds.Speaker = &speaker;
    sounds._btnClickClip = ud::ClipName{"click"};
  }
  ~MenuTest() override {
    engine().setTrace(nullptr);
    ud::removeLogSink(journalSink_);
  }

  // A hidden panel with a probe, as a screen's loading panel.
  ud::GameObject& panel(const std::string& name) {
    ud::GameObject& p = hiddenObject(name);
    p.addComponent<ShownProbe>();
    return p;
  }
  // The journal from entry `from` on.
  std::vector<std::string> since(std::size_t from) const {
    return {journal.begin() + static_cast<std::ptrdiff_t>(from), journal.end()};
  }
  int clicks() const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), "sound click"));
  }
  static std::string event(const std::string& name) { return "Analytics: " + name; }
  ud::Store& store() { return engine().store(); }

  std::vector<std::string> journal;

 private:
  ud::LogSinkId journalSink_ = -1;
};

}  // namespace comptest
