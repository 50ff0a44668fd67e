/*
 * Sets up and tears down the state shared by the core tests, and compares vectors and rotations
 * within a tolerance.
 */
#include "CoreTestUtil.h"

#include <cmath>
#include <sstream>

namespace coretest {

Journal& journal() {
  static Journal j;
  return j;
}

CoreTest::CoreTest() {
  journal().clear();
  sink_ = ud::addLogSink([this](const ud::LogLine& line) {
    if (line.level == ud::LogLevel::Error) errors_.push_back(line.text);
  });
  // Made after the sink is in place, so errors logged during construction are captured as well.
  engine_ = std::make_unique<ud::Engine>(ud::Engine::Options{});
}

CoreTest::~CoreTest() {
  // The engine goes first: components destroyed with it may still write to the journal and the
  // sink. The last clear then drops those lines.
  engine_.reset();
  ud::removeLogSink(sink_);
  journal().clear();
}

ud::GameObject& CoreTest::inactiveObject(const std::string& name, ud::GameObject* parent) {
  engine_->beginBuild();
  ud::GameObject& o = engine_->createObject(name, parent);
  o.setActive(false);
  engine_->endBuild();
  engine_->activate(o);
  return o;
}

static std::string str(ud::Vec3 v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

::testing::AssertionResult near(ud::Vec3 a, ud::Vec3 b, float tol) {
  if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << str(a) << " is not " << str(b);
}

::testing::AssertionResult sameRotation(ud::Quat a, ud::Quat b, float tol) {
  // A quaternion and its negative are the same rotation with a dot product of -1, hence the
  // absolute value.
  float d = std::abs(glm::dot(a, b));
  if (std::abs(d - 1.0f) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ (|dot| = " << d << ")";
}

}  // namespace coretest
