// The notes of named temporary files, and the signal handlers that remove them.
#include "hosts/kit/output/leftovers.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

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

void RemoveAndEnd(int signal) {
  for (Note& note : notes) {
    if (note.state.load() == kHeld) unlink(note.name);
  }
  // The handler was installed to be reset on delivery: raised again, the signal ends the
  // process its own way once this handler returns.
  raise(signal);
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
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}
