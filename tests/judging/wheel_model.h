// What each word of the wheel must look like on this machine, derived
// from the font that is really loaded and the wheel's own geometry.
#ifndef SPOKELET_TESTS_WHEEL_MODEL_H
#define SPOKELET_TESTS_WHEEL_MODEL_H

#include "harness/pango_handles.h"
#include "judging/wheel.h"

#include <pango/pangocairo.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace spokelet_test {

struct Point {
    double x, y;
};

// Coverage-weighted moments of a word's ink in its own upright layout
// frame: x along the baseline from the layout's left edge, y downwards from
// its top edge, in canvas units.  Weighting each pixel by its coverage
// makes the centroid and spread exact to a small fraction of a pixel, even
// though every edge is antialiased.
struct Moments {
    double area = 0.0;  // total coverage, in square pixels
    double sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    // Extent of the pixels that are at least half covered.
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    void add(const Point &p, double coverage);

    [[nodiscard]] double mean_x() const { return sx / area; }
    [[nodiscard]] double mean_y() const { return sy / area; }
    [[nodiscard]] double spread_x() const
    {
        return std::sqrt((sxx / area) - (mean_x() * mean_x()));
    }
    [[nodiscard]] double spread_y() const
    {
        return std::sqrt((syy / area) - (mean_y() * mean_y()));
    }
    // How far the ink leans: the change of x per unit of y, 0 for an
    // upright face, about 0.2 for a 12 degree oblique one.
    [[nodiscard]] double slant() const;
};

// One word as the wheel's geometry and the loaded font say it must be.
struct WordModel {
    double width = 0.0;   // logical width of the word laid out at its angle
    double height = 0.0;  // and its logical height
    // The glyphs' ink, in the word's own frame, as it shows in the wheel:
    // where a later word's glyphs cover part of a pixel, what they leave.
    Moments ink;
    // Coverage from 0 to 1 of each canvas pixel, row by row: where the
    // word's glyphs put ink.  With greyscale or no antialiasing a glyph
    // covers a pixel's three colour components alike; with subpixel
    // antialiasing each by its own amount, so the coverage of the red and
    // blue components is kept beside that of the green, which the word's
    // colour never has and which is the one the other measures use.
    std::vector<double> coverage;
    std::vector<double> red_coverage;
    std::vector<double> blue_coverage;

    [[nodiscard]] double at(int x, int y) const { return coverage[index(x, y)]; }
    [[nodiscard]] double red_at(int x, int y) const { return red_coverage[index(x, y)]; }
    [[nodiscard]] double blue_at(int x, int y) const { return blue_coverage[index(x, y)]; }

    static std::size_t index(int x, int y)
    {
        return (static_cast<std::size_t>(y) * canvas_size) + static_cast<std::size_t>(x);
    }
};

// A colour in levels from 0 to 255, white unless set.
struct Rgb {
    double r = 255.0, g = 255.0, b = 255.0;
};

struct WheelModel {
    std::string font;  // the font Pango loaded for word_font
    std::array<WordModel, word_count> words;
    // The whole wheel, row by row.  Where one word's ink reaches a pixel
    // it is as the rasteriser draws that word in its colour on white.
    // Where more do, each word after the first covers what lies beneath
    // by its own coverage of each colour component, kept exact where the
    // rasteriser rounds it.
    std::vector<Rgb> picture;
    // The model's fingerprint (docs/testing.md, "Reference images").
    std::string fingerprint;

    [[nodiscard]] const Rgb &at(int x, int y) const { return picture[WordModel::index(x, y)]; }
};

// The word laid out as the program lays it out, in word_font,
// on a canvas of its own, and the font that Pango loaded for it: where the
// suite asks what font stands behind the word.
struct LoadedFont {
    Surface canvas;
    Context cr;
    Layout layout;
    PangoFont *font = nullptr;  // the layout's; nullptr where no font set the word

    LoadedFont();
};

// A canvas pixel's centre in word i's own frame.
Point word_point(int px, int py, std::size_t word, const WordModel &model);

// The ten words, in word_font, each laid out by Pango for its
// own transformation, as the program lays it out, and drawn by the
// rasteriser at its angle and at the place the wheel's geometry gives
// it, each run of glyphs in one call: centred on the word's ray,
// the top of the layout box on the rim, around the canvas centre; once in
// black, for its coverage, and once in its colour, for the wheel.
WheelModel model_wheel();

}  // namespace spokelet_test

#endif
