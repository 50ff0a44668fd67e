// Which device the front end is built for: a desktop window, or the browser
// (Emscripten), where there is one canvas with WebGL2, the browser paces the
// frames (nothing may block or sleep), and the page's size, sensors, sound
// and storage come through app/web/.
#pragma once

namespace ud::desktop {

#ifdef __EMSCRIPTEN__
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

}  // namespace ud::desktop
