/*
 * Turns a word's index into its angle, and that angle into its red level; the point size is parsed
 * from word_font.
 */
#include "judging/wheel.h"

#include "harness/pango_handles.h"

#include <cmath>

namespace spokelet_test {

double word_points()
{
    const FontDescription desc(pango_font_description_from_string(word_font));
    return static_cast<double>(pango_font_description_get_size(desc.get())) / PANGO_SCALE;
}

double word_angle(std::size_t word)
{
    return static_cast<double>(word) * 36.0;
}

double expected_red(std::size_t word)
{
    // Red peaks at 60 degrees; word 0 gives (0.5 + 1) / 2 = 0.75.
    return (std::cos((word_angle(word) - 60.0) * pi / 180.0) + 1.0) / 2.0;
}

}  // namespace spokelet_test
