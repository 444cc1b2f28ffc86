// The wheel's geometry and colours, as the suite holds the picture to
// them: the canvas, the ten words' places, angles, font and colours.
#ifndef SPOKELET_TESTS_WHEEL_H
#define SPOKELET_TESTS_WHEEL_H

#include <cstddef>

namespace spokelet_test {

constexpr double pi = 3.141592653589793;
constexpr double centre = 150.0;  // the wheel's centre, on both axes
constexpr double radius = 150.0;  // from the centre to the top of each layout box
constexpr int canvas_size = 300;  // width and height of the picture
constexpr std::size_t word_count = 10;
// The font of each word, "Text", in Pango's textual form.
constexpr const char *word_font = "Sans Bold 27";
// The size in points that word_font names, as Pango reads it.
double word_points();

// Word i stands i * 36 degrees clockwise from upright.
double word_angle(std::size_t word);

// The red component of a word's colour, from 0 to 1; blue is 1 - red.
double expected_red(std::size_t word);

}  // namespace spokelet_test

#endif
