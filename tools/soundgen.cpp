// Writes the game's sound clips as small WAV files (16-bit mono, 22050 Hz),
// synthesised here so that we own every sound we ship.
//
//   soundgen OUTPUT_DIR     (the repository keeps the result in assets/sounds)
//
// The output is the same on every run: noise comes from a fixed-seed
// generator, so regenerating a clip changes the file only when this code does.
//
// Clips (loops repeat without a seam: every tone in them is a whole number
// of cycles long, and their noise is cross-faded end into start):
//   engine  loop: the rotor's blade beat ("whup-whup"), the turbine's whine
//           and the gearbox hum; played faster or slower as the throttle
//           goes, so all of it rises and falls together
//   flight  loop: wind of forward flight
//   water   loop: water pouring from the tank
//   blast   explosion: a deep thump, a crack and a long rumble
//   pick    pick-up: a rising three-note bell chime
//   click   button click: a short, soft wooden tock
//   letter  the message box's soft tick per typed letter
//   warning two falling beeps: the tank is running low
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

using Samples = std::vector<double>;

// xorshift: deterministic white noise in [-1, 1].
struct Noise {
  std::uint32_t state = 0x9e3779b9u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// One-pole low-pass, cutoff in Hz.
struct LowPass {
  double a, y = 0.0;
  explicit LowPass(double cutoff) : a(1.0 - std::exp(-kTau * cutoff / kRate)) {}
  double operator()(double x) { return y += a * (x - y); }
};

Samples make(double seconds, const std::function<double(double t, int i)>& f) {
  Samples s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = f(static_cast<double>(i) / kRate, static_cast<int>(i));
  return s;
}

// A noise loop's ends are cross-faded so it repeats without a seam: the last
// `overlap` seconds are mixed into the start with equal-power weights (the
// two parts are unrelated, so their powers add), then cut off.
Samples seamless(Samples s, double overlap) {
  const std::size_t n = static_cast<std::size_t>(overlap * kRate);
  const std::size_t keep = s.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(n) * kTau / 4.0;
    s[i] = s[i] * std::sin(w) + s[keep + i] * std::cos(w);
  }
  s.resize(keep);
  return s;
}

// Takes out the clip's mean, so no clip pushes the speaker off centre.
void removeDc(Samples& s) {
  double sum = 0.0;
  for (double v : s) sum += v;
  const double mean = sum / static_cast<double>(std::max<std::size_t>(1, s.size()));
  for (double& v : s) v -= mean;
}

void normalize(Samples& s, double peak) {
  double m = 1e-9;
  for (double v : s) m = std::max(m, std::abs(v));
  for (double& v : s) v *= peak / m;
}

// Short fades at both ends keep one-shots from clicking.
void fadeEnds(Samples& s, double seconds) {
  const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < n; ++i) {
    const double w = static_cast<double>(i) / static_cast<double>(n);
    s[i] *= w;
    s[s.size() - 1 - i] *= w;
  }
}

void put16(std::ofstream& f, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
  put16(f, static_cast<std::uint16_t>(v & 0xffff));
  put16(f, static_cast<std::uint16_t>(v >> 16));
}

bool writeWav(const std::string& path, const Samples& s) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  const std::uint32_t bytes = static_cast<std::uint32_t>(s.size() * 2);
  f.write("RIFF", 4);
  put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, bytes);
  for (double v : s) {
    const double c = std::clamp(v, -1.0, 1.0);
    put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0))));
  }
  return static_cast<bool>(f);
}

// Noise shaped by a low-pass, looped seamlessly over `seconds`.
Samples noiseLoop(double seconds, double cutoff, std::uint32_t seed) {
  Noise noise;
  noise.state = seed;
  LowPass lp(cutoff), lp2(cutoff);
  Samples s = make(seconds + 0.25, [&](double, int) { return lp2(lp(noise.next())); });
  s = seamless(std::move(s), 0.25);
  normalize(s, 1.0);
  return s;
}

// Engine, 2 s: the main rotor turns 6 times a second with two blades, so a
// blade slaps the air 12 times a second: each slap a dull thump of chopped
// air and a low knock, sharp at the front and dying away before the next.
// Over it the turbine whines (a high tone with a slow shimmer) and the
// gearbox hums. Every tone is a whole number of cycles in 2 s.
Samples engine() {
  constexpr double kLoop = 2.0;
  constexpr double kBlade = 12.0;  // slaps per second
  const Samples air = noiseLoop(kLoop, 450.0, 0x1234567u);
  const Samples hiss = noiseLoop(kLoop, 3000.0, 0x7654321u);
  Samples s = make(kLoop, [&](double t, int i) {
    const double phase = std::fmod(t * kBlade, 1.0);  // 0 at each slap
    const double slap = std::exp(-phase * 7.0) * std::min(1.0, phase * 60.0);
    const double knock = std::sin(kTau * 70.0 * t) * slap;
    const double hum = 0.30 * std::sin(kTau * 45.0 * t) + 0.15 * std::sin(kTau * 90.0 * t) +
                       0.08 * std::sin(kTau * 135.0 * t);
    const double shimmer = 0.5 * std::sin(kTau * 0.5 * t);
    const double whine = 0.10 * std::sin(kTau * 1210.0 * t + shimmer) +
                         0.04 * std::sin(kTau * 2420.0 * t + 2.0 * shimmer) +
                         0.03 * std::sin(kTau * 1815.0 * t);
    const auto k = static_cast<std::size_t>(i);
    return 0.9 * air[k] * (0.25 + slap) + 0.5 * knock + hum * (0.8 + 0.2 * slap) + whine +
           0.04 * hiss[k];
  });
  removeDc(s);
  normalize(s, 0.7);
  return s;
}

// Wind, 3 s: noise through two low-passes, swelling slowly (once a loop).
Samples flight() {
  const Samples low = noiseLoop(3.0, 300.0, 0x2468aceu);
  const Samples mid = noiseLoop(3.0, 900.0, 0x13579bdu);
  Samples s = make(3.0, [&](double t, int i) {
    const auto k = static_cast<std::size_t>(i);
    const double swell = 0.75 + 0.25 * std::sin(kTau * t / 3.0);
    return (0.6 * mid[k] + 0.5 * low[k]) * swell;
  });
  removeDc(s);
  normalize(s, 0.6);
  return s;
}

// Water pouring, 2 s: a bright rush of noise with bubbles, short tones that
// rise as they burst, at times fixed by the seed; bubbles near the end wrap
// round to the start so the loop has no seam.
Samples water() {
  constexpr double kLoop = 2.0;
  const Samples rush = noiseLoop(kLoop, 2200.0, 0x0badf00du);
  const Samples body = noiseLoop(kLoop, 500.0, 0x0ddba11u);
  Samples s = make(kLoop, [&](double, int i) {
    const auto k = static_cast<std::size_t>(i);
    return 0.6 * rush[k] + 0.5 * body[k];
  });
  Noise pick;
  pick.state = 0xfeedbeefu;
  for (int b = 0; b < 60; ++b) {
    const double at = (pick.next() * 0.5 + 0.5) * kLoop;
    const double f = 500.0 + (pick.next() * 0.5 + 0.5) * 900.0;
    const double gain = 0.15 + 0.1 * pick.next();
    double phase = 0.0;
    for (int n = 0; n < kRate / 25; ++n) {  // 40 ms each
      const double t = static_cast<double>(n) / kRate;
      phase += kTau * f * (1.0 + 3.0 * t) / kRate;
      const auto k = static_cast<std::size_t>(at * kRate + n) % s.size();
      s[k] += gain * std::sin(phase) * std::exp(-t * 90.0) * std::min(1.0, t * 2000.0);
    }
  }
  removeDc(s);
  normalize(s, 0.55);
  return s;
}

// Explosion, 2.2 s: a deep thump falling from 60 to 28 Hz, a bright crack
// that darkens quickly, and a rumble that rolls on.
Samples blast() {
  Noise noise;
  LowPass crackLp(3000.0), rumbleLp(220.0), rumbleLp2(220.0);
  double phase = 0.0;
  Samples s = make(2.2, [&](double t, int) {
    crackLp.a = 1.0 - std::exp(-kTau * (3000.0 * std::exp(-6.0 * t) + 200.0) / kRate);
    const double n = noise.next();
    const double attack = std::min(1.0, t * 400.0);
    const double crack = crackLp(n) * std::exp(-5.0 * t);
    phase += kTau * (28.0 + 32.0 * std::exp(-5.0 * t)) / kRate;
    const double thump = std::sin(phase) * std::exp(-3.0 * t);
    const double rumble =
        rumbleLp2(rumbleLp(n)) * std::exp(-1.6 * t) * (1.0 + 0.3 * std::sin(kTau * 3.0 * t));
    return attack * (0.7 * crack + 1.0 * thump + 2.2 * rumble);
  });
  removeDc(s);
  fadeEnds(s, 0.004);
  normalize(s, 0.9);
  return s;
}

// Pick-up, 0.6 s: three bell notes of a major chord (C6, E6, G6) rising
// quickly, each with a soft strike and a faint inharmonic partial.
Samples pick() {
  auto bell = [](double t, double f) {
    if (t < 0.0) return 0.0;
    const double strike = std::min(1.0, t * 800.0);
    return strike * (std::sin(kTau * f * t) * std::exp(-7.0 * t) +
                     0.25 * std::sin(kTau * 2.0 * f * t) * std::exp(-12.0 * t) +
                     0.08 * std::sin(kTau * 2.76 * f * t) * std::exp(-20.0 * t));
  };
  Samples s = make(0.6, [&](double t, int) {
    return bell(t, 1046.5) + 0.9 * bell(t - 0.07, 1318.5) + 0.85 * bell(t - 0.14, 1568.0);
  });
  fadeEnds(s, 0.003);
  normalize(s, 0.7);
  return s;
}

// Click, 45 ms: a soft wooden tock, a low tone with a breath of noise,
// round at the front.
Samples click() {
  Noise noise;
  LowPass lp(2500.0);
  Samples s = make(0.045, [&](double t, int) {
    const double attack = std::min(1.0, t * 1500.0);
    return attack *
           (0.7 * std::sin(kTau * 900.0 * t) + 0.3 * std::sin(kTau * 1800.0 * t) +
            0.25 * lp(noise.next())) *
           std::exp(-110.0 * t);
  });
  removeDc(s);
  fadeEnds(s, 0.002);
  normalize(s, 0.5);
  return s;
}

// Letter, 25 ms: a softer, shorter and higher tick than the click.
Samples letter() {
  Samples s = make(0.025, [&](double t, int) {
    return std::min(1.0, t * 2500.0) * std::sin(kTau * 2000.0 * t) * std::exp(-180.0 * t);
  });
  removeDc(s);
  fadeEnds(s, 0.0015);
  normalize(s, 0.3);
  return s;
}

// Warning, 0.7 s: two falling beeps (A5, then E5), square-ish and clear over
// the rotor, for a tank running low.
Samples warning() {
  auto beep = [](double t, double f, double len) {
    if (t < 0.0 || t > len) return 0.0;
    const double env = std::min(1.0, t * 400.0) * std::min(1.0, (len - t) * 200.0);
    return env * (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 3.0 * f * t));
  };
  Samples s =
      make(0.7, [&](double t, int) { return beep(t, 880.0, 0.25) + beep(t - 0.35, 659.3, 0.3); });
  fadeEnds(s, 0.003);
  normalize(s, 0.6);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: soundgen OUTPUT_DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, Samples> clips[] = {
      {"engine", engine()}, {"flight", flight()}, {"water", water()},   {"blast", blast()},
      {"pick", pick()},     {"click", click()},   {"letter", letter()}, {"warning", warning()},
  };
  for (const auto& [name, samples] : clips) {
    const std::string path = dir + "/" + name + ".wav";
    if (!writeWav(path, samples)) {
      std::cerr << "soundgen: cannot write " << path << "\n";
      return 1;
    }
    std::cout << path << " " << samples.size() * 2 + 44 << " bytes\n";
  }
  return 0;
}
