// The entry point: the demonstration on whichever host this executable is linked with.
#include "demo/demo.h"
#include "platform/host/hostmain.h"

int main(int argc, char** argv) {
  return HostMain(argc, argv, EntryBoxDemo);
}
