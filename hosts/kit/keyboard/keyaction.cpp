// Key actions into the PC through its port.
#include "hosts/kit/keyboard/keyaction.h"

#include "platform/port.h"

bool DeliverKey(const KeyAction& action) {
  switch (action.kind) {
    case KeyAction::Kind::kKey:
      BiosKeyStroke(action.key.code, action.key.scan);
      return true;
    // The key field is not read for a break.
    case KeyAction::Kind::kBreak:
      BiosCtrlBreak();
      return true;
    // Listed by name without a default, so compiler switch warnings can flag a newly added Kind.
    case KeyAction::Kind::kToggleFullscreen:
    case KeyAction::Kind::kPrintScreen:
    case KeyAction::Kind::kPaste:
      break;
  }
  return false;
}
