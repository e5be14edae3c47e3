// SPDX-License-Identifier: GPL-3.0-or-later
// The view's surfaces as PNG files.
#include "view/view_pictures.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "display/png/png_file.h"

namespace kestrel {

namespace {

// Joins the three channel values with single spaces, so red 255, green 128 and blue 0 give "255
// 128 0".
std::string rgbText(Rgb colour) {
  return std::to_string(redOf(colour)) + ' ' + std::to_string(greenOf(colour)) + ' ' +
         std::to_string(blueOf(colour));
}

}  // namespace

Result<bool> writeViewPictures(const View& view, const std::string& dir) {
  std::error_code error;
  // This overload reports failure through error instead of throwing, and a directory that already
  // exists is not an error.
  std::filesystem::create_directories(dir, error);
  if (error) return Error{1, "cannot create '" + dir + "': " + error.message()};
  const std::filesystem::path base(dir);
  const Layout& layout = view.layout();
  // Only the two rulers are cropped, to the sizes in layout.image1 and layout.image2. The other
  // surfaces are written whole.
  const std::pair<const char*, Surface> files[] = {
      {"plot.png", view.plot()},
      {"amplitude-ruler.png",
       view.amplitudeRuler().cropped(layout.image1.width, layout.image1.height)},
      {"frequency-ruler.png",
       view.frequencyRuler().cropped(layout.image2.width, layout.image2.height)},
      {"bar-left.png", view.barLeft()},
      {"bar-right.png", view.barRight()},
  };
  for (const auto& [name, surface] : files) {
    // Returns at the first PNG that cannot be written. The files after it and clip.txt are then
    // not written, and the files already written stay.
    if (auto written = writePng(surface, (base / name).string()); !written) {
      return written.error();
    }
  }
  const std::string clipPath = (base / "clip.txt").string();
  std::ofstream clip(clipPath);
  clip << "left " << rgbText(view.clipLeft()) << '\n'
       << "right " << rgbText(view.clipRight()) << '\n';
  clip.close();
  // Closing flushes the buffer first, so the stream state checked here covers the open, both
  // writes and the flush.
  if (!clip) return Error{1, "cannot write '" + clipPath + "'"};
  return true;
}

}  // namespace kestrel
