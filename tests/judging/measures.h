// What a picture of the wheel measures beside the wheel's model: the
// pixels off by more than a stated tolerance (tally.h), and each word's
// ink in the word's own frame.  The judgements (judge.h) rest on these
// measures, which open no file and read no setting.
#ifndef SPOKELET_TESTS_MEASURES_H
#define SPOKELET_TESTS_MEASURES_H

#include "harness/image.h"
#include "judging/tally.h"
#include "judging/wheel_model.h"

#include <array>
#include <string>
#include <vector>

namespace spokelet_test {

// Colour components may differ from the exact value by one level of 255:
// cairo stores colours at 16 bits and the PNG holds 8.
constexpr double colour_tolerance = 1.0;

// How much of a pixel the words' ink covers: no word's colour has any
// green and the background is white, so the green that is missing is the
// ink.
double ink_coverage(double green);
inline double ink_coverage(const Pixel &p)
{
    return ink_coverage(p.g);
}
inline double ink_coverage(const Rgb &c)
{
    return ink_coverage(c.g);
}

// Pixels that are not fully opaque, by how much of 255 they miss it.
Tally translucent_pixels(const Image &image);

// Pixels that are neither white nor a red-blue shade mixed with white or
// with another such shade, as the rasteriser mixes them: a word's colour
// has red + blue = 255 and no green, and so does every mixture of it with
// white or with another word's colour where antialiasing covers a pixel's
// three components alike, which keeps r + b - g at 255; subpixel
// antialiasing covers each component by its own amount, and where the
// model does so its mixture is on the palette too.  Whether the ink is
// where it belongs is for the other measures to say.
Tally off_palette_pixels(const Image &image, const WheelModel &m);

// How far each component of a pixel, in levels of 255, may lie from the
// model's where the ink of `words` words reaches it.
double model_pixel_tolerance(int words);

// The picture beside the model's drawing of the whole wheel, pixel by
// pixel.  A pixel that one of the two has and the other lacks, in a
// picture of another size, is off by all of it.
struct ModelComparison {
    Tally off;        // pixels beyond their tolerance, and by how far at worst
    Rgb first_model;  // the model's colour where the first of them is
    // How many of them lie where the model puts each word's ink, and how
    // many where it puts no word's.
    std::array<long, word_count> word_off{};
    long stray_off = 0;
    // How far from the model the pixels lay at worst, by how many words'
    // ink reaches them; -1 where no pixel is reached by that many.
    std::array<double, word_count + 1> worst_by_words{};
    Image difference;  // white within tolerance, darker the further beyond
    [[nodiscard]] bool passes() const { return off.count == 0; }
};

ModelComparison compare_with_model(const Image &picture, const WheelModel &m);

// Whether the model puts some of a word's ink on a pixel or on one of its
// eight neighbours.
bool near_ink(const WordModel &model, int x, int y);

// What the picture shows of one word.
struct SeenWord {
    Moments ink;     // in the word's own frame
    Tally colour;    // fully covered pixels of another colour than the word's
    long solid = 0;  // fully covered pixels of the word's colour
    double red_sum = 0.0, blue_sum = 0.0;
    // Every fully covered pixel of the word's, whatever its colour, and
    // their red summed.
    long covered = 0;
    double covered_red_sum = 0.0;
};

struct InkAttribution {
    std::array<SeenWord, word_count> words;
    Tally stray;    // ink more than a pixel away from every word's glyphs
    Tally crowded;  // ink where more than two words' glyphs meet
};

// What of the picture's ink is each word's, and what is no word's; ink
// outside the canvas, in a picture larger than the canvas, is stray.
InkAttribution attribute_ink(const Image &image, const WheelModel &m);

// One measure of a word, beside what the model says it must be.
struct Measure {
    const char *what;
    double expected;
    double actual;
    double tolerance;
    const char *why;

    [[nodiscard]] bool passes() const;
};

// Each measure of a word's ink beside the model's, in the order:
// relative area, centroid along and across the baseline, spread along and
// across it, slant, and the four ends of the ink.
std::vector<Measure> word_measures(const Moments &model, const Moments &seen);

}  // namespace spokelet_test

#endif
