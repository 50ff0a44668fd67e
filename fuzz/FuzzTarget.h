// What every fuzz target shares: the libFuzzer entry points, and a scratch
// folder per process for the files a target feeds to the game's readers.
//
// Each target is one .cpp with LLVMFuzzerTestOneInput. Built with clang and
// -fsanitize=fuzzer it is a libFuzzer binary (tools/fuzz.sh); built with any
// compiler and PlainMain.cpp it is a program that runs a corpus and, with
// --mutate N, N mutations of it (the smoke run in test.sh).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace ud::fuzz {

// A folder of this process's own under the temp folder, made once and
// removed at exit.
const std::string& scratchDir();

// Writes `size` bytes to `path` (replacing it).
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// The shipped assets folder.
std::string shippedAssets();

}  // namespace ud::fuzz
