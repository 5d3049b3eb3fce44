// Whether what the program wrote in text mode reached standard output: the check every host
// makes once the program has ended.
#pragma once

#include <optional>
#include <string>

// Flushes standard output; nothing when it and every write before it succeeded, else
// "cannot write standard output: WHY". A write that fails here gives its own reason; one that
// failed earlier gives errno as it stands, so call this before anything else can change it.
std::optional<std::string> StandardOutputFault();
