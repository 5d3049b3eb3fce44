// SDL keys to KeyEvents.
#include "hosts/sdl/sdlkeys.h"

#include <array>
#include <utility>

namespace {

constexpr auto kModifiers = std::to_array<std::pair<uint16_t, uint16_t>>({
    {KMOD_LSHIFT, kModLeftShift},
    {KMOD_RSHIFT, kModRightShift},
    {KMOD_LCTRL, kModLeftCtrl},
    {KMOD_RCTRL, kModRightCtrl},
    {KMOD_LALT, kModLeftAlt},
    {KMOD_RALT, kModRightAlt},
    {KMOD_LGUI, kModLeftGui},
    {KMOD_RGUI, kModRightGui},
    {KMOD_NUM, kModNumLock},
    {KMOD_CAPS, kModCapsLock},
});

}  // namespace

KeyEvent FromSdl(const SDL_Keysym& key) {
  KeyEvent event;
  // SDL's own codes above the HID range: its "mode switch" key is AltGr, the rest are unknown.
  if (key.scancode == SDL_SCANCODE_MODE) {
    event.usage = hid::kRightAlt;
  } else if (key.scancode > 0 && key.scancode < hid::kUsageCount) {
    event.usage = static_cast<uint16_t>(key.scancode);
  }
  // SDL's keycode of a character key is the character the layout puts there.
  if (key.sym > 0 && !(key.sym & SDLK_SCANCODE_MASK)) event.layout = static_cast<char32_t>(key.sym);
  for (const auto& [sdl, ours] : kModifiers) {
    if (key.mod & sdl) event.mods |= ours;
  }
  return event;
}
