#pragma once

#include <istream>
#include <ostream>

namespace krokvall::probe {

// core_probe invariants: reads what the page shows, as the web storm reports it, one JSON object
// a line, and answers each with one line: {"broken": [sentences]}, the game's invariants that it
// breaks (tests/invariants), or {"error": why} for a line it cannot read. It answers until its
// input ends, so that a storm keeps one probe for all its checks.
int ProbeInvariants(std::istream& in, std::ostream& out);

}  // namespace krokvall::probe
