// The font settings the suite draws and measures under.
#ifndef SPOKELET_TESTS_FONT_SETTINGS_H
#define SPOKELET_TESTS_FONT_SETTINGS_H

#include "run.h"

namespace spokelet_test {

// The font settings the suite draws and measures under, so that what is
// judged does not depend on a person's own fontconfig files or on how this
// machine's administrator set rendering up: the system's fonts and rules,
// with greyscale antialiasing and slight hinting, as Debian has them by
// default.  Empty where the caller chose a configuration by setting
// FONTCONFIG_FILE: that choice stands.
const Env &font_settings();

// Puts font_settings() into this process's environment; to be called
// before anything here asks fontconfig for a font.
void use_font_settings();

}  // namespace spokelet_test

#endif
