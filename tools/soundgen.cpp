// Writes the game's sound clips as small WAV files (16-bit mono, 22050 Hz),
// synthesised here so that we own every sound we ship.
//
//   soundgen OUTPUT_DIR     (the repository keeps the result in assets/sounds)
//
// The output is the same on every run: noise comes from a fixed-seed
// generator, so regenerating a clip changes the file only when this code does.
//
// Clips:
//   engine  looping engine hum with the blade beat of the rotor
//   flight  looping wind of forward flight
//   blast   explosion: a thump and a decaying roar
//   pick    pick-up: two quick rising chimes
//   click   button click
//   letter  the message box's soft tick per typed letter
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

// A loop's ends are cross-faded so it repeats without a click: the last
// `overlap` seconds are mixed into the start, then cut off.
Samples seamless(Samples s, double overlap) {
  const std::size_t n = static_cast<std::size_t>(overlap * kRate);
  const std::size_t keep = s.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = static_cast<double>(i) / n;
    s[i] = s[i] * w + s[keep + i] * (1.0 - w);
  }
  s.resize(keep);
  return s;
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
    const double w = static_cast<double>(i) / n;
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

// Engine: a low hum with a few harmonics, chopped by the blade beat (the
// main rotor passes twice a revolution at ~6 revolutions a second) and a
// breath of filtered noise. 2 s: every frequency is a whole number of cycles.
Samples engine() {
  Noise noise;
  LowPass lp(600.0);
  Samples s = make(2.25, [&](double t, int) {
    const double hum = 0.5 * std::sin(kTau * 55.0 * t) + 0.25 * std::sin(kTau * 110.0 * t) +
                       0.12 * std::sin(kTau * 165.0 * t) + 0.06 * std::sin(kTau * 330.0 * t);
    const double beat = 0.5 + 0.5 * std::cos(kTau * 12.0 * t);
    const double whop = std::pow(beat, 6.0);
    const double air = lp(noise.next());
    return hum * (0.55 + 0.45 * whop) + air * (0.3 + 1.4 * whop);
  });
  s = seamless(std::move(s), 0.25);
  normalize(s, 0.7);
  return s;
}

// Wind: noise through two low-passes, swelling slowly.
Samples flight() {
  Noise noise;
  LowPass a(900.0), b(300.0);
  Samples s = make(3.5, [&](double t, int) {
    const double n = noise.next();
    const double swell = 0.75 + 0.25 * std::sin(kTau * 0.5 * t);
    return (a(n) - 0.6 * b(n)) * swell + 0.5 * b(n);
  });
  s = seamless(std::move(s), 0.5);
  normalize(s, 0.6);
  return s;
}

// Explosion: a falling thump under a roar that starts bright and darkens.
Samples blast() {
  Noise noise;
  LowPass roar(2500.0), body(180.0);
  double phase = 0.0;
  Samples s = make(1.6, [&](double t, int) {
    roar.a = 1.0 - std::exp(-kTau * (2500.0 * std::exp(-3.0 * t) + 150.0) / kRate);
    const double n = noise.next();
    const double crack = roar(n) * std::exp(-2.6 * t);
    phase += kTau * (90.0 * std::exp(-4.0 * t) + 35.0) / kRate;
    const double thump = std::sin(phase) * std::exp(-5.0 * t);
    return 0.9 * crack + 0.8 * thump + 0.6 * body(n) * std::exp(-1.5 * t);
  });
  fadeEnds(s, 0.004);
  normalize(s, 0.9);
  return s;
}

// Pick-up: two bell-like notes a fifth apart, the second right after the first.
Samples pick() {
  auto note = [](double t, double f) {
    if (t < 0.0) return 0.0;
    return (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2.0 * f * t)) * std::exp(-9.0 * t);
  };
  Samples s = make(0.45, [&](double t, int) { return note(t, 988.0) + note(t - 0.08, 1480.0); });
  fadeEnds(s, 0.003);
  normalize(s, 0.7);
  return s;
}

// Click: a short, bright tick with a little body.
Samples click() {
  Noise noise;
  LowPass lp(4000.0);
  Samples s = make(0.06, [&](double t, int) {
    return (0.6 * std::sin(kTau * 1800.0 * t) + 0.5 * lp(noise.next())) * std::exp(-90.0 * t);
  });
  fadeEnds(s, 0.001);
  normalize(s, 0.6);
  return s;
}

// Letter: a softer, shorter tick than the button click.
Samples letter() {
  Samples s =
      make(0.03, [&](double t, int) { return std::sin(kTau * 2600.0 * t) * std::exp(-160.0 * t); });
  fadeEnds(s, 0.001);
  normalize(s, 0.35);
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
      {"engine", engine()}, {"flight", flight()}, {"blast", blast()},
      {"pick", pick()},     {"click", click()},   {"letter", letter()},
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
