// The sound reader: the input is a clip file, read as the window's mixer
// reads assets/sounds/NAME.wav (SDL_mixer, converted to the device format).
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      std::fprintf(stderr, "fuzz_sound: no audio: %s\n", SDL_GetError());
      std::abort();
    }
    return true;
  }();
  (void)ready;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1)) Mix_FreeChunk(chunk);
  return 0;
}
