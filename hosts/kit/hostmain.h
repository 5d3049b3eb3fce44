// The entry point a host offers: it reads its own options, installs itself, runs the program
// and returns the exit code the process ends with. Each host's executable links one.
#pragma once

#include <functional>

// Runs Program on this host; argc and argv are the process's own.
int HostMain(int argc, char** argv, const std::function<void()>& program);
