// How a picture of the wheel is judged against the wheel's model: each
// check reports how many pixels are off and by how much at worst, and each
// spoke's measures beside what the model says they must be.  The picture
// tests assert on these; a failed test's report draws them.
#ifndef SPOKELET_TESTS_JUDGE_H
#define SPOKELET_TESTS_JUDGE_H

#include "image.h"
#include "run.h"
#include "wheel_model.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace spokelet_test {

// Colour components may differ from the exact value by one level of 255:
// cairo stores colours at 16 bits and the PNG holds 8.
constexpr double colour_tolerance = 1.0;

// Counts the pixels that fail a check and the worst amount by which they
// fail.
struct Tally {
    long off = 0;
    double worst = 0.0;
    std::string first;

    void add(int x, int y, double by, const Pixel &p);
};

std::ostream &operator<<(std::ostream &out, const Tally &t);

// How much of a pixel the words' ink covers: no word's colour has any
// green and the background is white, so the green that is missing is the
// ink.
inline double ink_coverage(const Pixel &p)
{
    return (255.0 - p.g) / 255.0;
}

// What a run of the program left to judge: how the run ended, the picture
// it wrote, if any, and why that picture cannot be judged, if it cannot:
// the program failed, or exited but left something holding its streams,
// left no file or one that is no PNG, or drew a canvas of another size.
struct Drawing {
    Outcome run;
    Image picture;
    std::string unjudgeable;  // empty where the picture can be judged
};

// Runs a program that is to draw the wheel at path, and reads what it left.
Drawing draw(const Spawn &spawn, const std::string &path);

// Pixels that are not fully opaque, by how much of 255 they miss it.
Tally translucent_pixels(const Image &image);

// The wheel as the model draws it: each spoke's coverage of each colour
// component, in its word's colour, over white and over the words before
// it.  Levels from 0 to 255, row by row.
struct Rgb {
    double r = 255.0, g = 255.0, b = 255.0;
};
std::vector<Rgb> model_picture(const WheelModel &m);

// Pixels that are neither white nor a red-blue shade mixed with white or
// with another such shade, as the rasteriser mixes them: a word's colour
// has red + blue = 255 and no green, and so does every mixture of it with
// white or with another word's colour where antialiasing covers a pixel's
// three components alike, which keeps r + b - g at 255; subpixel
// antialiasing covers each component by its own amount, and the model says
// by how much.
Tally off_palette_pixels(const Image &image, const std::vector<Rgb> &model);

// Whether the model puts some of a word's ink on a pixel or on one of its
// eight neighbours.
bool near_ink(const SpokeModel &spoke, int x, int y);

// Covering a pixel's three colour components alike.
bool alike(const SpokeModel &spoke, int x, int y);

// Fully covered in all three colour components.
bool solid(const SpokeModel &spoke, int x, int y);

// What the picture shows of one spoke.
struct Spoke {
    Moments ink;     // in the word's own frame
    Tally colour;    // fully covered pixels of another colour than the word's
    long solid = 0;  // fully covered pixels of the word's colour
    double red_sum = 0.0, blue_sum = 0.0;
};

struct Analysis {
    std::array<Spoke, word_count> spokes;
    Tally stray;    // ink where no word's glyphs put any
    Tally crowded;  // ink where more than two words' glyphs meet
};

// Splits the picture's ink among the words whose modelled glyphs reach it;
// ink outside the canvas, in a picture larger than the canvas, is stray.
Analysis analyse(const Image &image, const WheelModel &m);

// What the picture fails, one line each, as the tests and the report say
// it: what is wrong, how many pixels, by how much at worst, and where first.
std::string translucent_finding(const Tally &translucent);
std::string off_palette_finding(const Tally &off_palette);
std::string stray_finding(const Tally &stray);
std::string crowded_finding(const Tally &crowded);
std::string colour_finding(const Tally &colour, std::size_t word);
constexpr const char *no_ink_finding = "no ink where the word belongs";

// Words i and i + 5 have each other's red and blue: a line for each pair
// that does not.
std::vector<std::string> opposite_word_failures(const Analysis &a);

// One measure of a spoke, beside what the model says it must be.
struct Check {
    const char *what;
    double expected;
    double actual;
    double tolerance;
    const char *why;

    [[nodiscard]] bool passes() const { return std::abs(actual - expected) <= tolerance; }
};

std::vector<Check> spoke_checks(const Moments &model, const Moments &spoke);

// What a spoke of the picture fails, one line each: its colour, each
// measure with what was expected, what it got and the tolerance.  Empty
// when the spoke is as the model says.
std::vector<std::string> spoke_failures(const Spoke &spoke, std::size_t word,
                                        const SpokeModel &model);

// The picture beside a reference picture of the same rendering stack.
struct Comparison {
    Tally off;         // pixels beyond the per-pixel tolerance
    Image difference;  // white where they agree, darker the more they differ
    [[nodiscard]] bool passes() const;
};

// Another patch release of a library may move an edge pixel by a few
// levels; another glyph, place or word changes hundreds of pixels by far
// more.
constexpr int reference_pixel_tolerance = 8;
constexpr long reference_pixels_allowed = 20;

Comparison compare(const Image &picture, const Image &reference);

std::string reference_finding(const Comparison &comparison);

}  // namespace spokelet_test

#endif
