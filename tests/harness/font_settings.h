// The font settings the suite draws and measures under.
#ifndef SPOKELET_TESTS_FONT_SETTINGS_H
#define SPOKELET_TESTS_FONT_SETTINGS_H

#include <string>
#include <utility>
#include <vector>

namespace spokelet_test {

// Variables of an environment, by name and value.
using Env = std::vector<std::pair<std::string, std::string>>;

// The font settings the suite draws and measures under, so that what is
// judged does not depend on a person's own fontconfig files or on how this
// machine's administrator set rendering up (docs/testing.md).  Empty where
// the caller chose a configuration by setting FONTCONFIG_FILE: that choice
// stands.
const Env &font_settings();

// Why the FONTCONFIG_FILE that the caller set cannot be judged under, in a
// line: it names no file, or one that fontconfig cannot load, and
// fontconfig would quietly use the machine's own settings.  Empty where
// it is unset, or names a file that fontconfig loads.
std::string refused_font_file();

// Puts font_settings() into this process's environment; to be called
// before anything here asks fontconfig for a font.
void use_font_settings();

}  // namespace spokelet_test

#endif
