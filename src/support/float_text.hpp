#pragma once

#include <string>

namespace brinkel {

// The shortest text that reads back as the same double, laid out as the ryu pretty printer
// does: "3600.0", "12.34", "0.001234", "1e30", "1.5e-7", "0.0", "-0.0".
// The value must be finite; callers decide what NaN and the infinities become.
std::string format_f64_shortest(double value);

} // namespace brinkel
