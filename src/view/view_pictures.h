// SPDX-License-Identifier: GPL-3.0-or-later
// What a View shows, written as files: each surface cropped to what its control shows, 1:1.
#pragma once

#include <string>

#include "base/result.h"
#include "view/view.h"

namespace kestrel {

// Writes plot.png, amplitude-ruler.png, frequency-ruler.png, bar-left.png, bar-right.png and
// clip.txt (the lamps' colours, "left R G B" and "right R G B") into dir, creating it when
// missing. The error names what could not be written.
Result<bool> writeViewPictures(const View& view, const std::string& dir);

}  // namespace kestrel
