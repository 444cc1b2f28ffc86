// How a picture of the wheel is judged against the wheel's model: each
// check reports how many pixels are off and by how much at worst, and each
// spoke's measures beside what the model says they must be.  One list of
// checks, picture_checks(), is what the picture tests assert and what a
// failed test's report says: a check added there is both.
#ifndef SPOKELET_TESTS_JUDGE_H
#define SPOKELET_TESTS_JUDGE_H

#include "image.h"
#include "reference.h"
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

// Pixels that are not fully opaque, by how much of 255 they miss it.
Tally translucent_pixels(const Image &image);

// Pixels that are neither white nor a red-blue shade mixed with white or
// with another such shade, as the rasteriser mixes them: a word's colour
// has red + blue = 255 and no green, and so does every mixture of it with
// white or with another word's colour where antialiasing covers a pixel's
// three components alike, which keeps r + b - g at 255; subpixel
// antialiasing covers each component by its own amount, and where the
// model does so its mixture is on the palette too.  Whether the ink is
// where it belongs is for the other checks to say.
Tally off_palette_pixels(const Image &image, const WheelModel &m);

// How far each component of a pixel, in levels of 255, may lie from the
// model's where the ink of `words` words reaches it.  Where one word's ink
// reaches, or none, not at all: the model draws that word with the same
// rasteriser, in the same colour, onto the same white.  Half a level for
// each word after the first: the rasteriser rounds what such a word keeps
// of the pixel beneath to a whole level, where the model keeps it exact.
double model_pixel_tolerance(int words);

// Whether the model puts some of a word's ink on the pixel itself.
bool reaches(const SpokeModel &spoke, int x, int y);

// The picture beside the model's drawing of the whole wheel, pixel by
// pixel.  A pixel that one of the two has and the other lacks, in a
// picture of another size, is off by all of it.
struct ModelComparison {
    Tally off;        // pixels beyond their tolerance, and by how far at worst
    Rgb first_model;  // the model's colour where the first of them is
    // How many of them each spoke's ink reaches, and how many no spoke's
    // ink does.
    std::array<long, word_count> spoke_off{};
    long stray_off = 0;
    // How far from the model the pixels lay at worst, by how many words'
    // ink reaches them; -1 where no pixel is reached by that many.
    std::array<double, word_count + 1> worst_by_words{};
    Image difference;  // white within tolerance, darker the further beyond
    [[nodiscard]] bool passes() const { return off.off == 0; }
};

ModelComparison compare_with_model(const Image &picture, const WheelModel &m);

std::string model_finding(const ModelComparison &comparison);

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

struct InkAttribution {
    std::array<Spoke, word_count> spokes;
    Tally stray;    // ink where no word's glyphs put any
    Tally crowded;  // ink where more than two words' glyphs meet
};

// What of the picture's ink is each word's, and what is no word's.
// Splits the picture's ink among the words whose modelled glyphs reach it;
// ink outside the canvas, in a picture larger than the canvas, is stray.
InkAttribution attribute_ink(const Image &image, const WheelModel &m);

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
std::vector<std::string> opposite_word_failures(const InkAttribution &a);

// One measure of a spoke, beside what the model says it must be.
struct Measure {
    const char *what;
    double expected;
    double actual;
    double tolerance;
    const char *why;

    [[nodiscard]] bool passes() const { return std::abs(actual - expected) <= tolerance; }
};

std::vector<Measure> spoke_measures(const Moments &model, const Moments &spoke);

// What a spoke of the picture fails, one line each: its colour, each
// measure with what was expected, what it got and the tolerance.  Empty
// when the spoke is as the model says.
std::vector<std::string> spoke_failures(const Spoke &spoke, std::size_t word,
                                        const SpokeModel &model);

// The picture beside a reference picture of the same rendering stack.
struct ReferenceComparison {
    Tally off;         // pixels beyond the per-pixel tolerance
    Image difference;  // white where they agree, darker the more they differ
    [[nodiscard]] bool passes() const;
};

// Another patch release of a library may move an edge pixel by a few
// levels; another glyph, place or word changes hundreds of pixels by far
// more.
constexpr int reference_pixel_tolerance = 8;
constexpr long reference_pixels_allowed = 20;

ReferenceComparison compare_with_reference(const Image &picture, const Image &reference);

std::string reference_finding(const ReferenceComparison &comparison);

// What the checks of a picture read: the picture, the model, and what is
// worked out from the two once for all of them.
struct Evidence {
    Evidence(const Image &judged, const WheelModel &modelled, ReferenceChoice chosen);

    const Image &picture;
    const WheelModel &model;
    InkAttribution ink;
    ModelComparison model_comparison;
    ReferenceChoice reference;
    Image reference_picture;  // where the reference judges this picture
    ReferenceComparison reference_comparison;
    bool compared_with_reference = false;
    std::string not_comparable;  // why a reference that judges here could not be compared
};

// What one check found.
struct Verdict {
    std::vector<std::string> failures;  // of the picture as a whole, one line each
    std::array<std::vector<std::string>, word_count> spoke_failures;  // of each spoke
    std::vector<std::string> record;  // how close the picture came, for the record
    std::string skipped;              // why the check cannot judge here; then it found nothing
    // Kept beside the picture, as difference_name, where the check fails.
    const Image *difference = nullptr;
    const char *difference_name = "";

    // Whether the check found nothing wrong; a skipped check found nothing.
    [[nodiscard]] bool passes() const;
};

// One check of the picture: the picture test Picture.NAME asserts that it
// passes, and a report names it, says whether it passed and lists what it
// finds.  The list of checks is picture_checks(), in judge.cpp.
struct PictureCheck {
    const char *name = "";
    Verdict (*judge)(const Evidence &) = nullptr;
    // Where set: writes what the check judges by, from this picture, when a
    // rebaseline is asked for (SPOKELET_REBASELINE=1) and every other check
    // passes, and says what it wrote.
    std::string (*rebaseline)(const Evidence &) = nullptr;
};

const std::vector<PictureCheck> &picture_checks();

}  // namespace spokelet_test

#endif
