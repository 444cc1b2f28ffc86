// Owning handles for what the suite takes from Pango, as handles.h holds
// cairo's and GLib's.
#ifndef SPOKELET_TESTS_PANGO_HANDLES_H
#define SPOKELET_TESTS_PANGO_HANDLES_H

#include "harness/handles.h"

#include <pango/pangocairo.h>

namespace spokelet_test {

using Layout = Owned<PangoLayout, g_object_unref>;
using LayoutIter = Owned<PangoLayoutIter, pango_layout_iter_free>;
using FontDescription = Owned<PangoFontDescription, pango_font_description_free>;
using GlyphString = Owned<PangoGlyphString, pango_glyph_string_free>;

}  // namespace spokelet_test

#endif
