// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the Help menu's About and Release notes boxes.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::app {

// The project's page, named at the end of both texts.
inline constexpr std::string_view kProjectPage = "https://kestrel-analyser.org/";

inline constexpr std::string_view kAboutCaption = "About Kestrel";
inline constexpr std::string_view kReleaseNotesCaption = "Release Notes - Kestrel";

// Lines separated by single line feeds.
const std::string& aboutText();
const std::string& releaseNotesText();

}  // namespace kestrel::app
