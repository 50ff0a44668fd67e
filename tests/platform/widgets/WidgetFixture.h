// A small engine with the widget system joined, a component that records
// the operations bindings call on it, and helpers to build widgets and play
// pointer events through the input phase.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/widgets/Widgets.h"

namespace widgets_test {

using namespace ud;

class Recorder : public Component {
  UD_COMPONENT(Recorder)
  std::vector<std::string> calls;

  void hit() { calls.push_back("hit"); }
  void hold(bool on) { calls.push_back(on ? "hold true" : "hold false"); }
  void level(int n) { calls.push_back("level " + std::to_string(n)); }
  void speed(float v) { calls.push_back("speed " + std::to_string(v)); }
  void say(std::string s) { calls.push_back("say " + s); }
  void fail() { throw std::runtime_error("boom"); }

  static void describe(ClassBuilder<Recorder>& c) {
    c.op("hit", &Recorder::hit)
        .op("hold", &Recorder::hold)
        .op("level", &Recorder::level)
        .op("speed", &Recorder::speed)
        .op("say", &Recorder::say)
        .op("fail", &Recorder::fail);
  }
};

// Resolves object paths from the scene root, as a scene file does.
class SceneContext : public FieldContext {
 public:
  explicit SceneContext(Engine& e) : engine_(e) {}
  Result<GameObject*> resolveObject(std::string_view path) override { return engine_.find(path); }

 private:
  Engine& engine_;
};

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() : engine_(Engine::Options{}) {
    registerWidgetClasses();
    classInfoOf<Recorder>();
    engine_.addSystem(&system_);
    sink_ = addLogSink([this](const LogLine& l) {
      if (l.level == LogLevel::Error) errors_.push_back(l.text);
    });
    canvas_ = &engine_.createObject("Canvas");
    canvas_->addComponent<Canvas>();
    recorder_ = &engine_.createObject("Recorder").addComponent<Recorder>();
  }
  ~WidgetTest() override {
    removeLogSink(sink_);
    engine_.removeSystem(&system_);
  }

  // An object with a Rect at `pos` of `size` under `parent` (the canvas).
  GameObject& widget(const char* name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    GameObject& o = engine_.createObject(name, parent ? parent : canvas_);
    o.setLocalPosition(Vec3(pos, 0.0f));
    o.addComponent<Rect>().size = size;
    return o;
  }

  std::vector<Binding> bindings(const char* json) {
    SceneContext ctx(engine_);
    std::vector<Binding> out;
    Status read = Codec<std::vector<Binding>>::read(out, Json::parse(json), ctx);
    EXPECT_TRUE(read) << read.error().message();
    return out;
  }

  Button& button(const char* name, Vec2 pos, Vec2 size, const char* onClick = "[]",
                 GameObject* parent = nullptr) {
    Button& b = widget(name, pos, size, parent).addComponent<Button>();
    b.onClick = bindings(onClick);
    return b;
  }

  // Queues pointer events and runs one frame (the input phase routes them).
  void play(std::vector<PointerEvent> events) {
    for (const PointerEvent& e : events) engine_.input().pendingPointer.push_back(e);
    engine_.frame(1.0 / 60.0);
  }
  void press(Vec2 p, int id = 0) { play({{PointerPhase::Press, p, id}}); }
  void move(Vec2 p, int id = 0) { play({{PointerPhase::Move, p, id}}); }
  void release(Vec2 p, int id = 0) { play({{PointerPhase::Release, p, id}}); }
  void tap(Vec2 p, int id = 0) {
    play({{PointerPhase::Press, p, id}, {PointerPhase::Release, p, id}});
  }

  std::vector<std::string> takeCalls() {
    std::vector<std::string> c;
    c.swap(recorder_->calls);
    return c;
  }

  Engine engine_;
  WidgetSystem system_;
  GameObject* canvas_ = nullptr;
  Recorder* recorder_ = nullptr;
  std::vector<std::string> errors_;
  LogSinkId sink_ = kNoLogSink;
};

}  // namespace widgets_test
