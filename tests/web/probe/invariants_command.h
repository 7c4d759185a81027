#pragma once

#include <istream>
#include <ostream>

namespace krokvall::probe {

// core_probe invariants: reads what a front end shows, one JSON object a line (the fields of
// invariants::Shown, by their names), and answers each with one line, {"broken": [sentences]},
// or {"error": why} for a line it cannot read. It answers until its input ends, so that a storm
// keeps one probe for all its checks.
int ProbeInvariants(std::istream& in, std::ostream& out);

}  // namespace krokvall::probe
