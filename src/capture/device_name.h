// SPDX-License-Identifier: GPL-3.0-or-later
// Device and mixer-line names as drivers report them, made safe to show: valid UTF-8 on one line,
// otherwise whole. The device list, the capabilities report and the tools all show names this way.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// The name as valid UTF-8 that cannot break a line:
// - a byte sequence that is not well-formed UTF-8 becomes U+FFFD, one for each maximal
//   ill-formed part, so a character is never cut and nothing valid is lost;
// - C0 controls (newline, CR, tab, NUL, ...) and DEL become their visible pictures U+2400-U+2421
//   ("Line␊In"); C1 controls and the line and paragraph separators U+2028/U+2029 become U+FFFD;
// - everything else is kept as it is, however long.
std::string printableName(std::string_view raw);

}  // namespace kestrel
