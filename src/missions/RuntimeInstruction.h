// The gameplay scene's message box: types a message letter by letter (one
// frame and letterPause per letter, with a click when a clip is set) and
// clears it resetTime after the typing ends. Nothing cancels an earlier
// message: a second one types alongside it into the same text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

namespace ud {
class AudioSource;
class Text;
}  // namespace ud

class RuntimeInstruction : public ud::Component {
  UD_COMPONENT(RuntimeInstruction)

  static inline ud::Single<RuntimeInstruction> Instance{"RuntimeInstruction.Instance"};

  float letterPause = 0.2f;
  ud::ClipName sound;  // optional click per letter
  ud::Ref<ud::AudioSource> audio;
  std::string message;
  ud::Ref<ud::Text> messagetext;
  float resetTime = 0.0f;

  void PrintInstruction(std::string Inst, float res_time);
  // Clears the text and hides the background.
  void Reset();
  ud::Sequence TypeText();

  void onCreated() override;
  void onStart() override;
  static void describe(ud::ClassBuilder<RuntimeInstruction>& c);
};

// The typing steps of a message: one per 16-bit unit of its UTF-16 form. Each
// step holds what is appended at that step: a whole code point at the first
// unit of its encoding, nothing at the second unit of a pair (so a letter is
// never cut in two), U+FFFD for a byte that is not UTF-8.
std::vector<std::string> typingSteps(std::string_view utf8);
