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
#include <string>
#include <vector>

namespace spokelet_test {

// Counts the pixels that fail a check and the worst amount by which they
// fail.
struct Tally {
    long off = 0;
    double worst = 0.0;
    std::string first;

    void add(int x, int y, double by, const Pixel &p);
};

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

// The picture beside the model's drawing of the whole wheel, pixel by
// pixel.  A pixel that one of the two has and the other lacks, in a
// picture of another size, is off by all of it.
struct ModelComparison {
    Tally off;        // pixels beyond their tolerance, and by how far at worst
    Rgb first_model;  // the model's colour where the first of them is
    // How many of them lie where the model puts each spoke's ink, and how
    // many where it puts no word's.
    std::array<long, word_count> spoke_off{};
    long stray_off = 0;
    // How far from the model the pixels lay at worst, by how many words'
    // ink reaches them; -1 where no pixel is reached by that many.
    std::array<double, word_count + 1> worst_by_words{};
    Image difference;  // white within tolerance, darker the further beyond
    [[nodiscard]] bool passes() const { return off.off == 0; }
};

ModelComparison compare_with_model(const Image &picture, const WheelModel &m);

// Whether the model puts some of a word's ink on a pixel or on one of its
// eight neighbours.
bool near_ink(const SpokeModel &spoke, int x, int y);

// What the picture shows of one spoke.
struct Spoke {
    Moments ink;     // in the word's own frame
    Tally colour;    // fully covered pixels of another colour than the word's
    long solid = 0;  // fully covered pixels of the word's colour
    double red_sum = 0.0, blue_sum = 0.0;
};

struct InkAttribution {
    std::array<Spoke, word_count> spokes;
    Tally stray;    // ink more than a pixel away from every word's glyphs
    Tally crowded;  // ink where more than two words' glyphs meet
};

// What of the picture's ink is each word's, and what is no word's; ink
// outside the canvas, in a picture larger than the canvas, is stray.
InkAttribution attribute_ink(const Image &image, const WheelModel &m);

// The picture beside a reference picture of the same rendering stack.
struct ReferenceComparison {
    Tally off;         // pixels beyond the per-pixel tolerance
    Image difference;  // white where they agree, darker the more they differ
    [[nodiscard]] bool passes() const;
};

ReferenceComparison compare_with_reference(const Image &picture, const Image &reference);

// Why a picture of another size than the canvas cannot be judged, as
// "the picture is W × H pixels, not 300 × 300"; empty for one of the
// canvas's size.
std::string size_finding(const Image &picture);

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
