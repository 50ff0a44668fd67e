#include "missions/RuntimeInstruction.h"

#include <cstdint>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the UTF-8 sequence starting at s[i] and the code point it
// encodes, or 0 when the bytes there are not well-formed UTF-8.
std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  std::size_t len;
  std::uint32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::vector<std::string> typingSteps(std::string_view utf8) {
  std::vector<std::string> steps;
  steps.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    std::size_t len = decode(utf8, i, cp);
    if (len == 0) {
      steps.emplace_back(kReplacement);
      ++i;
      continue;
    }
    steps.emplace_back(utf8.substr(i, len));
    if (cp >= 0x10000) steps.emplace_back();  // the second unit of a surrogate pair
    i += len;
  }
  return steps;
}

void RuntimeInstruction::onCreated() {
  Instance.set(this);
}

void RuntimeInstruction::onStart() {
  messagetext->text.clear();
  audio = gameObject().getComponent<ud::AudioSource>();
}

void RuntimeInstruction::PrintInstruction(std::string Inst, float res_time) {
  // The message box's background, on while a message is shown.
  if (auto* background = gameObject().getComponent<ud::Image>()) background->setEnabled(true);
  messagetext->text.clear();
  message = std::move(Inst);
  resetTime = res_time;
  startSequence(TypeText());
}

// Nothing cancels an earlier message: each sequence types its own letters
// into the shared text, and every clear clears whatever is shown.
ud::Sequence RuntimeInstruction::TypeText() {
  const std::vector<std::string> letters = typingSteps(message);
  for (const std::string& letter : letters) {
    messagetext->text += letter;
    if (!sound.name.empty())
      if (ud::AudioSource* source = audio.get()) source->playOneShot(sound);
    co_await ud::nextFrame();
    co_await ud::wait(letterPause);
  }
  invoke("Reset", resetTime);
}

void RuntimeInstruction::Reset() {
  messagetext->text.clear();
  if (auto* background = gameObject().getComponent<ud::Image>()) background->setEnabled(false);
}

void RuntimeInstruction::describe(ud::ClassBuilder<RuntimeInstruction>& c) {
  c.field("letterPause", &RuntimeInstruction::letterPause)
      .field("sound", &RuntimeInstruction::sound)
      .field("audio", &RuntimeInstruction::audio)
      .field("message", &RuntimeInstruction::message)
      .field("messagetext", &RuntimeInstruction::messagetext)
      .field("resetTime", &RuntimeInstruction::resetTime);
  c.op("Reset", &RuntimeInstruction::Reset);
  c.single(Instance);
}

UD_REGISTER_COMPONENT(RuntimeInstruction)
