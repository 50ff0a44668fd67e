// Shared pieces of the engine core's tests: a fixture that owns an engine and
// captures error lines, a journal that test components write their steps to,
// and a probe component whose every step can run a hook.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"

namespace coretest {

// What test components did, in order: "Name.step" lines.
class Journal {
 public:
  void add(std::string line) { lines_.push_back(std::move(line)); }
  void clear() { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }
  // The lines whose step is one of `steps` ("start", "frame", ...), joined by spaces.
  std::string only(const std::vector<std::string>& steps) const {
    std::string out;
    for (const std::string& l : lines_) {
      std::string step = l.substr(l.find('.') + 1);
      for (const std::string& s : steps)
        if (step == s) {
          if (!out.empty()) out += ' ';
          out += l;
        }
    }
    return out;
  }
  std::string all() const {
    std::string out;
    for (const std::string& l : lines_) out += (out.empty() ? "" : " ") + l;
    return out;
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines_) n += l == line;
    return n;
  }

 private:
  std::vector<std::string> lines_;
};

// The journal of the running test (the fixture sets it up and clears it).
Journal& journal();

// Records every lifecycle step as "<object name>.<step>" and runs the hook
// set for that step, if any.
class Probe : public ud::Component {
  UD_COMPONENT(Probe)
  std::map<std::string, std::function<void()>> hooks;
  ud::ObjectRef target;           // a designer reference, for empty-reference tests
  ud::Ref<Probe> other;           // likewise, a component reference
  std::vector<std::string> ops;   // operations called by delayed calls
  std::vector<std::string> hits;  // names of the other colliders' objects on contacts

  void onCreated() override { note("created"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onPhysics() override { note("physics"); }
  void onFrame() override { note("frame"); }
  void onLateFrame() override { note("late"); }
  void onTriggerEnter(ud::Collider& with) override {
    hits.push_back(with.gameObject().name());
    note("trigger");
  }
  void onDisable() override { note("disable"); }
  void onApplicationQuit() override { note("quit"); }
  void onDestroyed() override { note("destroyed"); }

  void Ping() {
    ops.push_back("Ping");
    note("Ping");
  }
  void Pong() {
    ops.push_back("Pong");
    note("Pong");
  }
  void UseTarget() { target->setName("used"); }

  static void describe(ud::ClassBuilder<Probe>& c) {
    c.field("target", &Probe::target).field("other", &Probe::other);
    c.op("Ping", &Probe::Ping).op("Pong", &Probe::Pong).op("UseTarget", &Probe::UseTarget);
  }

 protected:
  void note(const std::string& step) {
    journal().add(gameObject().name() + "." + step);
    auto it = hooks.find(step);
    if (it != hooks.end()) {
      auto hook = it->second;  // a hook may replace itself
      hook();
    }
  }
};

// Same as Probe, in an earlier and a later class execution order.
class EarlyProbe : public Probe {
  UD_COMPONENT(EarlyProbe)
  static void describe(ud::ClassBuilder<EarlyProbe>& c) { c.order(-10); }
};
class LateProbe : public Probe {
  UD_COMPONENT(LateProbe)
  static void describe(ud::ClassBuilder<LateProbe>& c) { c.order(10); }
};

// A component with no steps of its own.
class Inert : public ud::Component {
  UD_COMPONENT(Inert)
};

constexpr double kFrame60 = 1.0 / 60.0;

// Owns the engine of one test and the error lines it writes.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest();
  ~CoreTest() override;

  ud::Engine& engine() { return *engine_; }
  // Runs n frames of `dt` seconds of real time.
  void frames(int n, double dt = kFrame60) {
    for (int i = 0; i < n; ++i) engine_->frame(dt);
  }
  void frame(double dt = kFrame60) { engine_->frame(dt); }

  // A root object (or a child) with a probe on it.
  Probe& probe(const std::string& name, ud::GameObject* parent = nullptr) {
    return engine_->createObject(name, parent).addComponent<Probe>();
  }
  // An object switched off before its components are created, as a scene
  // file loads an inactive object.
  ud::GameObject& inactiveObject(const std::string& name, ud::GameObject* parent = nullptr);

  const std::vector<std::string>& errors() const { return errors_; }
  std::string errorText() const {
    std::string out;
    for (const std::string& e : errors_) out += e + "\n";
    return out;
  }
  void clearErrors() { errors_.clear(); }

  std::unique_ptr<ud::Engine> engine_;

 private:
  std::vector<std::string> errors_;
  ud::LogSinkId sink_ = -1;
};

// Vector comparison with a tolerance, for gtest.
::testing::AssertionResult near(ud::Vec3 a, ud::Vec3 b, float tol = 1e-4f);
// Two rotations equal up to sign.
::testing::AssertionResult sameRotation(ud::Quat a, ud::Quat b, float tol = 1e-4f);

}  // namespace coretest
