// The notes of named temporary files, and the signal handlers that remove them.
#include "hosts/kit/output/leftovers.h"

#include <atomic>
#include <cstring>

#include "hosts/kit/system/files.h"
#include "hosts/kit/system/stops.h"

namespace {

// Names noted at once: a host writes one or two outputs at a time.
constexpr int kNotes = 16;
// The longest name a note holds, with its NUL.
constexpr size_t kNameBytes = 4096;

// A note's state: free, being filled in, or holding a name the handler may remove.
enum : int { kFree, kFilling, kHeld };

struct Note {
  std::atomic<int> state{kFree};
  char name[kNameBytes];
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the notes");

Note notes[kNotes];

// What a stop does before it ends the process (in a signal handler on POSIX).
void RemoveNoted() {
  for (Note& note : notes) {
    if (note.state.load() == kHeld) RemoveFile(note.name);
  }
}

}  // namespace

int NoteTemporary(const std::string& path) {
  if (path.size() >= kNameBytes) return -1;
  for (int i = 0; i < kNotes; ++i) {
    int expected = kFree;
    if (!notes[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(notes[i].name, path.c_str(), path.size() + 1);
    notes[i].state.store(kHeld);
    return i;
  }
  return -1;
}

void ForgetTemporary(int note) {
  if (note >= 0 && note < kNotes) notes[note].state.store(kFree);
}

void RemoveTemporariesOnSignals() {
  OnStopSignals(RemoveNoted);
}
