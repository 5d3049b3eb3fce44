// A model-based test of the entry box: random key sequences (every character code, two-code
// keys with any scan code, runs of Backspace, more than 40 printable keys, bursts faster than
// the editing loop takes them, Ctrl-Break at any moment) run through the demo on the headless
// host and through a small reference model of the entry box's key table and its loop (one key
// a 200 ms blink cycle, a 3 ms click, a 15-key type-ahead buffer), which must agree on the
// entered text, the clicks, the cursor, the exit code and the final screen.
//
// ENTRYBOX_MODEL_RUNS=N runs N sequences instead of the suite's 150 (ENTRYBOX_MODEL_SEED picks
// the first seed).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "entry/inputdialog.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/screens.h"

namespace {

// One thing the keyboard does at a virtual time.
struct Event {
  uint64_t millis = 0;
  bool isBreak = false;
  uint8_t code = 0, scan = 0;
};

// What the model expects of a run.
struct Expected {
  int exitCode = 0;
  int clicks = 0;
  std::string editText;  // the text in the box when it closed or the program ended
  bool closed = false;   // the box closed with Enter
};

// The reference model, from the key table: the box polls the keyboard every 200 ms of its
// blink (plus 3 ms for each click), takes at most one code a poll, a key without a character
// code giving 0 and then its scan code a poll later; the BIOS buffer holds 15 keys; Ctrl-Break
// empties it and ends the program at the next poll. After Enter the demo reads every code at
// once until Escape (27).
Expected Model(const std::vector<Event>& events) {
  Expected out;
  std::deque<Event> buffer;
  int owed = -1;  // a scan code still owed, or -1
  bool breakRaised = false;
  size_t next = 0;
  const auto deliverUpTo = [&](uint64_t millis) {
    for (; next < events.size() && events[next].millis <= millis; ++next) {
      const Event& e = events[next];
      if (e.isBreak) {
        buffer.assign(1, Event{});
        breakRaised = true;
      } else if (buffer.size() < 15) {
        buffer.push_back(e);
      }
    }
  };
  const auto readCode = [&]() -> int {
    if (owed >= 0) {
      const int scan = owed;
      owed = -1;
      return scan;
    }
    const Event key = buffer.front();
    buffer.pop_front();
    if (key.code == 0 && key.scan != 0) owed = key.scan;
    return key.code;
  };
  // The box.
  uint64_t now = 0;
  for (;;) {
    now += 200;
    if (next >= events.size() && buffer.empty() && owed < 0 && !breakRaised) {
      out.exitCode = 124;  // the script gave no Enter
      return out;
    }
    deliverUpTo(now);
    if (breakRaised) {
      out.exitCode = 255;
      return out;
    }
    if (buffer.empty() && owed < 0) continue;
    int key = readCode();
    if (key >= 'a' && key <= 'z') key -= 32;
    if (key == 8 && !out.editText.empty()) {
      out.editText.pop_back();
    } else if (key >= 32 && key <= 254 && out.editText.size() < 40) {
      ++out.clicks;
      out.editText += static_cast<char>(key);
      now += 3;
    }
    if (key == 13) {
      out.closed = true;
      break;
    }
  }
  // The result screen: every code is read as it comes, until Escape.
  if (!out.closed) return out;
  for (;;) {
    if (breakRaised) {
      out.exitCode = 255;
      return out;
    }
    if (!buffer.empty() || owed >= 0) {
      if (readCode() == 27) return out;
      continue;
    }
    if (next >= events.size()) break;
    deliverUpTo(events[next].millis);
  }
  out.exitCode = 124;  // the script gave no Escape
  return out;
}

// A random sequence: bursts of 1 to 20 keys at random moments, weighted towards printable
// characters and Backspace, with every code and scan code possible; then, long after, Enter and
// Escape so that a run without a break ends normally.
std::vector<Event> RandomEvents(std::mt19937& random) {
  std::vector<Event> events;
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  uint64_t millis = 0;
  const int bursts = 1 + pick(40);
  for (int b = 0; b < bursts; ++b) {
    millis += 1 + static_cast<uint64_t>(pick(pick(4) == 0 ? 3000 : 450));
    const int keys = 1 + (pick(3) == 0 ? pick(20) : pick(4));
    for (int k = 0; k < keys; ++k) {
      Event e;
      e.millis = millis;
      const int kind = pick(1000);
      if (kind < 3) {
        e.isBreak = true;
      } else if (kind < 25) {
        e.code = 13;
      } else if (kind < 200) {
        e.code = 8;
      } else if (kind < 300) {
        e.code = 0;
        e.scan = static_cast<uint8_t>(pick(256));
      } else if (kind < 800) {
        e.code = static_cast<uint8_t>(32 + pick(95));
      } else {
        e.code = static_cast<uint8_t>(pick(256));
      }
      if (!e.isBreak && e.code != 0) e.scan = static_cast<uint8_t>(pick(256));
      events.push_back(e);
    }
  }
  millis += 20000;
  events.push_back({millis, false, 13, 0x1C});
  events.push_back({millis + 1000, false, 27, 0x01});
  return events;
}

std::string Script(const std::vector<Event>& events) {
  std::string script = "wait 0\n";
  uint64_t at = 0;
  for (const Event& e : events) {
    if (e.millis > at) script += "wait " + std::to_string(e.millis - at) + "\n";
    at = e.millis;
    script += e.isBreak ? std::string("key Ctrl-Break\n")
                        : "code " + std::to_string(e.code) + " " + std::to_string(e.scan) + "\n";
  }
  return script + "wait 100\n";
}

// The same outcome reached slowly, one key at a time: the text, then Enter and Escape or the
// break where the model says the program ended.
std::string ReferenceScript(const Expected& expected) {
  std::string script = "wait 0\n";
  for (const char c : expected.editText) {
    script += "code " + std::to_string(static_cast<uint8_t>(c)) + "\nwait 250\n";
  }
  if (expected.closed) script += "key Enter\nwait 500\n";
  script += expected.exitCode == 255 ? "key Ctrl-Break\nwait 300\n" : "key Esc\nwait 100\n";
  return script;
}

uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* value = std::getenv(name);
  return value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

TEST(EntryBoxModel, RandomKeySequencesAgreeWithTheKeyTable) {
  const uint32_t runs = EnvNumber("ENTRYBOX_MODEL_RUNS", 150);
  const uint32_t firstSeed = EnvNumber("ENTRYBOX_MODEL_SEED", 1);
  int breaks = 0, full = 0, closed = 0;
  for (uint32_t seed = firstSeed; seed < firstSeed + runs; ++seed) {
    std::mt19937 random(seed);
    const std::vector<Event> events = RandomEvents(random);
    const Expected expected = Model(events);
    const std::string script = Script(events);
    const PlayResult result = Play(script, EntryBoxDemo);
    const std::string where = "seed " + std::to_string(seed) + "\n" + script;
    ASSERT_EQ(result.exitCode, expected.exitCode) << where;
    EXPECT_EQ(Count(result, "sound 100"), expected.clicks) << where;
    EXPECT_EQ(Count(result, "nosound"), expected.clicks) << where;
    EXPECT_EQ(EditText.Str(), expected.editText) << where;
    EXPECT_EQ(CursorX, 30 + 9 * static_cast<int>(expected.editText.size())) << where;
    if (expected.closed) {
      EXPECT_EQ(EnteredText.Str(), expected.editText) << where;
    }
    const PlayResult reference = Play(ReferenceScript(expected), EntryBoxDemo);
    ASSERT_EQ(reference.exitCode, expected.exitCode) << where;
    ASSERT_TRUE(
        SameScreen("model_seed_" + std::to_string(seed), result.finalScreen, reference.finalScreen))
        << where;
    breaks += expected.exitCode == 255;
    full += expected.editText.size() == 40;
    closed += expected.closed;
  }
  std::printf("%u sequences: %d ended by a break, %d closed with Enter, %d with 40 characters\n",
              runs, breaks, closed, full);
}

}  // namespace
