// The entry point of every host's executable: the demonstration on whichever host it is linked
// with (each host supplies HostMain).
#include "demo/demo.h"
#include "hosts/kit/hostmain.h"

int main(int argc, char** argv) {
  return HostMain(argc, argv, EntryBoxDemo);
}
