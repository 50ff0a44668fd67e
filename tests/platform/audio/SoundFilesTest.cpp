// The clips the game ships (assets/sounds, written by tools/soundgen): each
// is 16-bit PCM, leaves headroom below clipping, sits on the centre line,
// and starts and ends without a click: a one-shot at silence, a loop with
// its last sample leading into its first like any two neighbours do.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Wav {
  int channels = 0, rate = 0, bits = 0, format = 0;
  std::vector<std::int16_t> samples;
  std::string error;
};

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

Wav readWav(const std::string& path) {
  Wav w;
  std::ifstream f(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    w.error = "not a RIFF WAVE file";
    return w;
  }
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at),
                         b.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    const std::size_t size = le(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (body + size > b.size()) break;
    if (id == "fmt " && size >= 16) {
      w.format = static_cast<int>(le(b, body, 2));
      w.channels = static_cast<int>(le(b, body + 2, 2));
      w.rate = static_cast<int>(le(b, body + 4, 4));
      w.bits = static_cast<int>(le(b, body + 14, 2));
    } else if (id == "data") {
      for (std::size_t i = 0; i + 1 < size; i += 2)
        w.samples.push_back(static_cast<std::int16_t>(le(b, body + i, 2)));
    }
    at = body + size + (size & 1);
  }
  if (w.samples.empty()) w.error = "no samples";
  return w;
}

struct Clip {
  const char* name;
  bool loop;
};

// Every clip a scene, template or designer field of the game names, and the
// water loop for the tank.
const Clip kClips[] = {
    {"engine", true}, {"flight", true}, {"water", true},   {"blast", false},
    {"pick", false},  {"click", false}, {"letter", false},
};

class SoundFile : public ::testing::TestWithParam<Clip> {};

TEST_P(SoundFile, IsCleanAndLoopsOrEndsWithoutAClick) {
  const Clip& c = GetParam();
  const Wav w = readWav(std::string(UD_SOURCE_DIR) + "/assets/sounds/" + c.name + ".wav");
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(w.format, 1);  // PCM
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.rate, 22050);
  const auto& x = w.samples;
  ASSERT_GT(x.size(), 100u);

  int peak = 0;
  double sum = 0.0;
  for (std::int16_t v : x) {
    peak = std::max(peak, std::abs(static_cast<int>(v)));
    sum += v;
  }
  EXPECT_LT(peak, 0.95 * 32768) << "too close to clipping";
  EXPECT_GT(peak, 0.2 * 32768) << "too quiet";
  EXPECT_LT(std::abs(sum / static_cast<double>(x.size())), 0.005 * 32768) << "off centre";

  if (!c.loop) {
    EXPECT_LT(std::abs(x.front()), 0.02 * 32768) << "clicks in";
    EXPECT_LT(std::abs(x.back()), 0.02 * 32768) << "clicks out";
    return;
  }
  // How far each sample is from the line through the two before it; at the
  // seam (last, last, first) that must be ordinary for this clip.
  const std::size_t n = x.size();
  auto at = [&](std::size_t i) { return static_cast<int>(x[i % n]); };
  std::vector<int> bends;
  for (std::size_t i = 2; i < n; ++i) bends.push_back(std::abs(at(i) - 2 * at(i - 1) + at(i - 2)));
  const int seam = std::abs(at(n) - 2 * at(n - 1) + at(n - 2));
  const int seamAfter = std::abs(at(n + 1) - 2 * at(n) + at(n - 1));
  std::sort(bends.begin(), bends.end());
  const int p999 = bends[bends.size() * 999 / 1000];
  EXPECT_LE(seam, p999) << "the loop clicks where it starts again";
  EXPECT_LE(seamAfter, p999) << "the loop clicks where it starts again";
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoundFile, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<Clip>& i) { return i.param.name; });

// The designer fields that name clips, by class.
const std::map<std::string, std::vector<std::string>> kClipFields = {
    {"AudioSource", {"clip"}},
    {"SoundManager", {"_pickClip", "_blastClip", "_btnClickClip"}},
    {"RuntimeInstruction", {"sound"}},
    {"HeliController", {"plane_audios"}},
};

// Components ({"type": T, ...}) and template overrides ({T: {...}}) alike.
void collectClips(const nlohmann::json& j, std::set<std::string>& clips) {
  auto take = [&](const std::string& type, const nlohmann::json& fields) {
    auto it = kClipFields.find(type);
    if (it == kClipFields.end()) return;
    for (const std::string& f : it->second) {
      if (!fields.contains(f)) continue;
      const nlohmann::json& v = fields[f];
      if (v.is_string()) clips.insert(v.get<std::string>());
      if (v.is_array())
        for (const auto& e : v)
          if (e.is_string()) clips.insert(e.get<std::string>());
    }
  };
  if (j.is_object()) {
    if (j.contains("type") && j["type"].is_string()) take(j["type"].get<std::string>(), j);
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.value().is_object()) take(it.key(), it.value());
      collectClips(it.value(), clips);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) collectClips(e, clips);
  }
}

TEST(SoundFiles, EveryClipTheScenesNameIsShippedAndChecked) {
  namespace fs = std::filesystem;
  std::set<std::string> named;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& e : fs::directory_iterator(fs::path(UD_SOURCE_DIR) / "assets" / folder)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream f(e.path());
      collectClips(nlohmann::json::parse(f), named);
    }
  named.erase("");
  EXPECT_GE(named.size(), 6u);  // the reader did find them
  std::set<std::string> checked;
  for (const Clip& c : kClips) checked.insert(c.name);
  for (const std::string& clip : named) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(UD_SOURCE_DIR) / "assets/sounds" / (clip + ".wav")))
        << clip;
    EXPECT_TRUE(checked.count(clip)) << clip << " is not in this test's list";
  }
}

}  // namespace
