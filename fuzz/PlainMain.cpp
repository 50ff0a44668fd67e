// The fuzz targets as plain programs: every input named on the command line
// (files, or folders of them) is run once, then --mutate N mutated copies of
// them (bytes flipped, set, inserted, removed, repeated, spliced), from a
// seed so a failing run can be repeated. A crash is the sanitizer's report;
// the mutated input is in ./fuzz-last-input while it runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as empty: the iterator is at its end at once, so the entry
// still joins the corpus with no bytes.
Bytes readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Tokens the readers care about, spliced in whole.
const char* const kTokens[] = {"{",
                               "}",
                               "[",
                               "]",
                               "\"",
                               ":",
                               ",",
                               "null",
                               "true",
                               "..",
                               "/",
                               "\\",
                               "2147483648",
                               "-2147483649",
                               "1e308",
                               "\"name\"",
                               "\"children\"",
                               "\"template\"",
                               "\"components\"",
                               "\"type\"",
                               "\"overrides\"",
                               "\n",
                               "\\u0000",
                               "RIFF",
                               "WAVE",
                               "fmt ",
                               "data",
                               "BM",
                               "SQLite format 3"};

// Copies one random input and applies one to four edits to it, each working on the result of the
// one before. The corpus must not be empty, which main ensures by leaving early when it has no
// files. Mutants are not added to the corpus, so each one is at most four edits away from a real
// input.
Bytes mutate(const std::vector<Bytes>& corpus, std::mt19937_64& rng, std::size_t maxLen) {
  auto pick = [&](std::size_t n) {
    // Gives an index from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the
    // largest size_t.
    return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0;
  };
  Bytes b = corpus[pick(corpus.size())];
  const int steps = 1 + static_cast<int>(pick(4));
  for (int s = 0; s < steps; ++s) {
    switch (pick(7)) {
      case 0:  // flip a bit
        if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
        break;
      case 1:  // set a byte
        if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(pick(256));
        break;
      case 2: {  // insert random bytes
        Bytes r(1 + pick(8));
        for (auto& x : r) x = static_cast<std::uint8_t>(pick(256));
        // The + 1 allows a position after the last byte, which also makes this work on an empty
        // input.
        b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), r.begin(), r.end());
        break;
      }
      case 3:  // remove a range
        if (!b.empty()) {
          // n is drawn after at and capped by what is left: with 10 bytes and at = 7 it is 1 to 3,
          // so the erase cannot run past the end.
          std::size_t at = pick(b.size()), n = 1 + pick(std::min<std::size_t>(b.size() - at, 64));
          b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        }
        break;
      case 4:  // repeat a range
        if (!b.empty()) {
          std::size_t at = pick(b.size()), n = 1 + pick(std::min<std::size_t>(b.size() - at, 256));
          // The range is copied out first, since a vector must not insert from its own elements.
          // Between 0 and 7 extra copies go in: a range of 4 bytes with k = 3 adds 12.
          Bytes r(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
          for (std::size_t k = pick(8); k-- > 0;)
            b.insert(b.begin() + static_cast<long>(at), r.begin(), r.end());
        }
        break;
      case 5: {  // splice in a piece of another input
        // This may be the very entry b was copied from, which does no harm because b has its own
        // bytes.
        const Bytes& o = corpus[pick(corpus.size())];
        if (!o.empty()) {
          std::size_t at = pick(o.size()), n = 1 + pick(std::min<std::size_t>(o.size() - at, 512));
          b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)),
                   o.begin() + static_cast<long>(at), o.begin() + static_cast<long>(at + n));
        }
        break;
      }
      default: {  // a token
        const char* t = kTokens[pick(std::size(kTokens))];
        // The token goes in without its terminating zero.
        b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), t, t + std::strlen(t));
        break;
      }
    }
  }
  // The limit is applied once, after the last edit, so b may be longer than maxLen in between.
  if (b.size() > maxLen) b.resize(maxLen);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  long mutations = 0;
  std::uint64_t seed = std::random_device{}();
  // 1 MiB. The limit holds for mutants only; the inputs from the command line run at full length.
  std::size_t maxLen = 1 << 20;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last, without its value, falls through to the path checks and normally ends
    // as a missing input.
    if (a == "--mutate" && i + 1 < argc) {
      mutations = std::atol(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--max-len" && i + 1 < argc) {
      maxLen = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::filesystem::is_directory(a)) {
      // Only the files directly in the folder are taken; subfolders are not entered.
      for (const auto& e : std::filesystem::directory_iterator(a))
        if (e.is_regular_file()) files.push_back(e.path());
    } else if (std::filesystem::is_regular_file(a)) {
      files.push_back(a);
    } else {
      std::fprintf(stderr, "%s: no input '%s'\n", argv[0], a.c_str());
      return 2;
    }
  }
  // Folder iteration has no fixed order. mutate picks inputs by index, so a seed repeats a run
  // only if the same files stand in the same places.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--mutate N] [--seed S] [--max-len L] INPUT...\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<Bytes> corpus;
  for (const auto& f : files) {
    corpus.push_back(readFile(f));
    LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
  }
  std::mt19937_64 rng(seed);
  for (long n = 0; n < mutations; ++n) {
    Bytes b = mutate(corpus, rng, maxLen);
    {
      // The temporary stream closes at the end of this statement, so the bytes are written out
      // before the target runs and survive its crash.
      std::ofstream("fuzz-last-input", std::ios::binary)
          .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  // Reached only when every input returned, so a file left behind belongs to a run that stopped.
  std::remove("fuzz-last-input");
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %zu inputs and %ld mutations (seed %llu) in %.1f s\n",
              std::filesystem::path(argv[0]).filename().c_str(), corpus.size(), mutations,
              static_cast<unsigned long long>(seed), s);
  return 0;
}
