/*
 * Reads key settings from scene data and turns the configured keys into time scales. The codec
 * accepts a name or a number but stores a name in both cases, which is what onFrame passes to the
 * input state. Unknown keys are refused while reading, with a message listing the accepted ones.
 */
#include "ui/KeyPressPaused.h"

#include <array>
#include <string>
#include <utility>

#include "platform/core/FieldCodecs.h"

namespace {

// Names are matched exactly and in lower case, so "A" and "Space" are refused.
bool isKeyName(const std::string& name) {
  if (name.size() == 1)
    return (name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'z');
  for (const char* n :
       {"space", "escape", "return", "tab", "backspace", "left", "right", "up", "down"})
    if (name == n) return true;
  // Takes f1 to f12: "f12" leaves "12" and passes, "f05" fails on its leading zero and "f13" on
  // the range. The length limit leaves at most two digits and the digit test runs first, so stoi
  // can neither throw nor overflow.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    const std::string digits = name.substr(1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
      return false;
    const int n = std::stoi(digits);
    return n >= 1 && n <= 12;
  }
  return false;
}

// Key codes of the keys that have one in the usual keyboard numbering.
std::string nameOfCode(int code) {
  // Digits and letters have codes equal to their characters, so 55 becomes "7" by the cast alone.
  if ((code >= '0' && code <= '9') || (code >= 'a' && code <= 'z'))
    return std::string(1, static_cast<char>(code));
  static constexpr std::array<std::pair<int, const char*>, 5> named = {
      {{32, "space"}, {27, "escape"}, {13, "return"}, {9, "tab"}, {8, "backspace"}}};
  for (const auto& [c, n] : named)
    if (c == code) return n;
  // The arrows and function keys have no code here and end up empty as well, which read reports as
  // an error; they can be given by name.
  return "";
}

}  // namespace

// A key read from code 55 is written back as "7", so saving turns codes into names.
ud::Json ud::Codec<ud::KeyCode>::write(const ud::KeyCode& v) {
  return v.name;
}

ud::Status ud::Codec<ud::KeyCode>::read(ud::KeyCode& v, const ud::Json& j, ud::FieldContext&) {
  if (j.is_number_integer()) {
    const std::string name = nameOfCode(j.get<int>());
    if (name.empty())
      return ud::fail("key code " + j.dump() +
                      " is not one of the keys (digits 48-57, letters 97-122, space 32, "
                      "escape 27, return 13, tab 9, backspace 8)");
    v.name = name;
    return {};
  }
  if (!j.is_string())
    return ud::fail(std::string("expected a key name or key code, got ") + ud::jsonTypeName(j));
  const std::string name = j.get<std::string>();
  if (!isKeyName(name))
    return ud::fail("unknown key '" + name +
                    "' (0-9, a-z, space, escape, return, tab, backspace, left, right, up, "
                    "down, f1-f12)");
  v.name = name;
  return {};
}

void KeyPressPaused::onFrame() {
  const ud::InputState& input = ud::engine().input();
  // The order decides when two keys go down in one frame: the loop stops at the first match, so
  // the slower scale wins.
  const std::array<std::pair<const ud::KeyCode*, double>, 4> keys = {{
      {&motionSlow0, 0.0},
      {&motionSlow1, 0.05},
      {&motionMedium, 0.3},
      {&motionFast, 1.0},
  }};
  for (const auto& [key, scale] : keys) {
    if (input.keyDown(key->name)) {
      ud::engine().setTimeScale(scale);
      return;
    }
  }
}

void KeyPressPaused::describe(ud::ClassBuilder<KeyPressPaused>& c) {
  c.field("motionSlow0", &KeyPressPaused::motionSlow0)
      .field("motionSlow1", &KeyPressPaused::motionSlow1)
      .field("motionMedium", &KeyPressPaused::motionMedium)
      .field("motionFast", &KeyPressPaused::motionFast);
}

UD_REGISTER_COMPONENT(KeyPressPaused)
