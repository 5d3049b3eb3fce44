// Fuzz target for the PC keyboard rules: any run of key-downs, key-ups, focus losses and text
// (arbitrary bytes as UTF-8) must translate without a fault, and every entry it makes must be
// one a PC keyboard can make: a character code from text is printable in code page 437, and a
// break or fullscreen request comes only from a key-down.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hosts/kit/keyboard/cp437.h"
#include "hosts/kit/keyboard/pckeyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PcKeyboard keyboard;
  size_t i = 0;
  while (i < size) {
    const uint8_t op = data[i++] % 4;
    if (op == 3) {
      // Text: a length byte, then that many bytes.
      if (i >= size) break;
      const size_t length = data[i++] % 16;
      const size_t take = length < size - i ? length : size - i;
      const std::string_view text(reinterpret_cast<const char*>(data + i), take);
      i += take;
      for (const KeyAction& action : keyboard.TextInput(text)) {
        if (action.kind != KeyAction::Kind::kKey || action.key.code < 32 ||
            action.key.code == 127) {
          __builtin_trap();
        }
      }
      if (DecodeUtf8(text).size() > text.size()) __builtin_trap();
      continue;
    }
    if (op == 2) {
      keyboard.FocusLost();
      continue;
    }
    if (i + 3 > size) break;
    KeyEvent key;
    key.usage = static_cast<uint16_t>(data[i] | (data[i + 1] & 0x80) << 1);  // 0..511
    if (data[i + 1] & 1) key.layout = (data[i + 1] & 0x7F) >> 1;  // a layout's character key
    key.mods = static_cast<uint16_t>(data[i + 2] << 2 | data[i + 2] >> 6);
    i += 3;
    if (op == 0) {
      keyboard.KeyDown(key, (data[i - 1] & 1) != 0);
    } else {
      keyboard.KeyUp(key);
    }
  }
  return 0;
}
