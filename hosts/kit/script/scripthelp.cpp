// The script language's help: the commands, and the key table from the key names themselves.
#include "hosts/kit/script/scripthelp.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/kit/keyboard/keynames.h"
#include "hosts/kit/script/script.h"

namespace {

// The key names in a line: "F1" to "F12" and "A" to "Z" as ranges, the punctuation keys last,
// apart.
std::string KeyNamesText() {
  // The order of KeyNames decides what can become a range, since each name is compared only with
  // the one right after it.
  const std::vector<std::string> names = KeyNames();
  // Where a name follows the one before it in a range: the next character ("B" after "A"), or
  // the next number after the same letters ("F2" after "F1").
  const auto follows = [](const std::string& before, const std::string& name) {
    // Two single characters are settled here by their character codes, so the code below sees
    // pairs with at least one longer name.
    if (before.size() == 1 && name.size() == 1) return name[0] == before[0] + 1;
    const size_t digits = name.find_first_of("0123456789");
    // A name needs letters before its number, the same letters in both names, and nothing but
    // digits after them. "F10" after "F9" passes with digits at 1: both start with "F", and 10 is
    // 9 + 1. Comparing numbers rather than characters is what carries the range from one digit to
    // two.
    if (digits == 0 || digits == std::string::npos ||
        before.compare(0, digits, name, 0, digits) != 0 ||
        before.find_first_not_of("0123456789", digits) != std::string::npos ||
        name.find_first_not_of("0123456789", digits) != std::string::npos) {
      return false;
    }
    return std::stoi(name.substr(digits)) == std::stoi(before.substr(digits)) + 1;
  };
  std::string words, punctuation;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // The cast is needed because isalnum is undefined for a negative char. Punctuation is
    // collected apart and joined by spaces alone, so that a comma among the keys is not mistaken
    // for a separator.
    if (name.size() == 1 && !std::isalnum(static_cast<unsigned char>(name[0]))) {
      punctuation += (punctuation.empty() ? "" : " ") + name;
      continue;
    }
    words += (words.empty() ? "" : ", ") + name;
    size_t last = i;
    while (last + 1 < names.size() && follows(names[last], names[last + 1])) ++last;
    // A range needs at least three names. From "F1" at i, eleven more that follow give "F1 to
    // F12", and i moves to the last so that the loop goes on after it. With only two in a row i
    // stays, and the second is listed by itself in the next round.
    if (last >= i + 2) {
      words += " to " + names[last];
      i = last;
    }
  }
  return words + " and the punctuation keys " + punctuation;
}

// The modifiers as a name starts with them ("Shift-, Ctrl-, Alt-"), and the other names of
// some ("Control- for Ctrl-").
std::string ModifiersText(bool others) {
  // One list serves both texts. A pair whose two names are equal is a modifier's own name and is
  // taken when Others is false; a pair that differs, such as "Control" and "Ctrl", is taken when
  // it is true and reads "Control- for Ctrl-".
  std::string text;
  for (const auto& [name, own] : ModifierNames()) {
    if ((name != own) != others) continue;
    if (!text.empty()) text += ", ";
    text += others ? name + "- for " + own + "-" : name + "-";
  }
  return text;
}

// Lists only the other names, without the key each stands for.
std::string OtherNamesText() {
  std::string text;
  for (const auto& [other, own] : OtherKeyNames()) text += (text.empty() ? "" : ", ") + other;
  return text;
}

// What the key press Name enters, as a cell of the key table.
std::string Entered(const std::string& name) {
  std::string cell;
  // A name that KeyActionsForName gives no value for is treated like one with no actions, and both
  // end as "none". value_or returns a vector of its own, which the loop keeps alive until it is
  // done.
  for (const KeyAction& action : KeyActionsForName(name).value_or(std::vector<KeyAction>{})) {
    std::string one;
    // There is no default case, so a new kind of KeyAction needs a case here; without one its
    // action adds an empty word to the cell.
    switch (action.kind) {
      case KeyAction::Kind::kKey: {
        char entry[8];
        // Character code first, then scan code, the order KeyTableHelp's intro promises. Codes 13
        // and 28 give "0D/1C": five characters and the terminator, which fit the eight bytes.
        std::snprintf(entry, sizeof entry, "%02X/%02X", action.key.code, action.key.scan);
        one = entry;
        break;
      }
      case KeyAction::Kind::kBreak:
        one = "break";
        break;
      // This kind and the two after it are the window's own actions; the parentheses are explained
      // in KeyTableHelp's intro, so the two must change together.
      case KeyAction::Kind::kToggleFullscreen:
        one = "(full screen)";
        break;
      case KeyAction::Kind::kPrintScreen:
        one = "(screenshot)";
        break;
      case KeyAction::Kind::kPaste:
        one = "(paste)";
        break;
    }
    // A press that causes several actions shows them in order, separated by spaces.
    cell += (cell.empty() ? "" : " ") + one;
  }
  return cell.empty() ? "none" : cell;
}

}  // namespace

// The limits, modifiers and key names are filled in from the parser's constants and the key
// tables, so they follow a change there. The rules told in prose are plain text and must be edited
// by hand when the language changes.
HelpSection ScriptCommandsHelp() {
  HelpSection section;
  section.part = "SCRIPT_COMMANDS";
  section.heading = "Script commands, one a line:";
  section.intro =
      "spaces before a command are dropped and a tab counts as a space, so a script may be "
      "indented; a # at the start of a line or after a space starts a comment, which runs to the "
      "end of the line (wait 0 # start); blank lines are skipped. Every byte, comments too, is "
      "printable ASCII or a tab; a CR before a line's end is dropped.";
  // Each item holds the command's form, a short description and, for some, a longer explanation.
  // The items without one leave that last field at its default.
  section.items = {
      {"type TEXT", "one key for each character of TEXT (printable ASCII, spaces too)",
       "TEXT is the rest of the line after one space, up to a comment. Each key is the character "
       "code and the scan code a US keyboard gives for the character (a shifted one with its "
       "key's scan code), all at the current time unless pace says otherwise."},
      {"key NAME",
       "one key by name, with any of the modifiers " + ModifiersText(false) +
           " before it (key Ctrl-C, key Shift-Tab, key Ctrl-Break): " + KeyNamesText() +
           "; also by the names browsers and X give some: " + OtherNamesText() + ", and " +
           ModifiersText(true),
       "Names and modifiers are case-insensitive; recordings write the first names. The key goes "
       "through the same PC keyboard rules as a key pressed in the window, so a script and a "
       "real keyboard give the same codes; a key and modifiers a PC keyboard enters nothing for "
       "(key Ctrl-Up, key Break) is an error. The key table below shows what each enters."},
      {"code N [SCAN]",
       "a key with character code N and scan code SCAN (0 to 255, in decimal; SCAN is 0 when not "
       "given)"},
      {"wait MS", "let the program run for MS ms of virtual time (up to three decimals, at most " +
                      std::to_string(kScriptMaxWaitMillis) +
                      "); wait 0 runs it until it next waits"},
      {"pace MS",
       "from here on, MS ms of virtual time between the keys of each type command (0, the "
       "default, puts them all in at one instant)"},
      {"snap FILE.png",
       "the screen as it is now, FILE.png a path inside the snap folder (not absolute, no "
       "drive, no '..', '/' between folders, not a folder, not through a link that leads out of "
       "it, not a device, not onto the script, a data file or another output)",
       "The folders of its path are made when missing. A path the script names wrongly is "
       "refused when the script is read; one that a link leads out of the folder, or onto a file "
       "the run may not write over, when the snap comes."},
  };
  // Neighbouring literals are joined before any + is applied, so each + has a std::string on one
  // side. The limits print as plain digits, 4096 for the line length and 100000 for the keys.
  section.outro =
      "The program runs only inside a wait, so a script starts with wait 0: keys before the first "
      "wait are flushed by the entry box when it opens (as on DOS), and a snap before it is a "
      "black screen. Once the program has ended, the rest of the script is skipped. A script has "
      "lines of at most " +
      std::to_string(kScriptMaxLineBytes) + " bytes, at most " + std::to_string(kScriptMaxKeys) +
      " keys and at most " + std::to_string(kScriptMaxTotalMillis) + " ms of waits in all.";
  return section;
}

HelpSection KeyTableHelp() {
  HelpSection section;
  section.part = "KEY_TABLE";
  section.intro =
      "What each key name enters alone and after each modifier, as character code/scan code in "
      "hex: none where a PC keyboard enters nothing, break for Ctrl-Break, and in parentheses "
      "what the window does with a key of its own, which the program never sees (a script that "
      "gives it is refused).";
  // The heading row fixes the order of the columns, and the rows below must fill their cells in
  // the same order.
  section.table.push_back({"key", "alone", "Shift-", "Ctrl-", "Alt-"});
  // Each modifier is put before the name as a script would write it, "Shift-F1" for instance, and
  // looked up as a whole. The cells therefore come from the same lookup as the name alone, one
  // modifier at a time; combinations of modifiers are not listed.
  for (const std::string& name : KeyNames()) {
    section.table.push_back({name, Entered(name), Entered("Shift-" + name), Entered("Ctrl-" + name),
                             Entered("Alt-" + name)});
  }
  return section;
}
