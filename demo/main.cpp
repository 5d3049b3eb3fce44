// The program's entry point: the demonstration bound to the host its executable links (every
// host offers HostMain through the port).
#include "demo/demo.h"
#include "platform/port.h"

int main(int argc, char** argv) {
  return HostMain(argc, argv, EntryBoxDemo);
}
