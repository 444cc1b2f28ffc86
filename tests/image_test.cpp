// The picture itself, judged pixel by pixel.  Like cairo's own test suite,
// each check reports how many pixels are off and by how much at worst,
// against a stated tolerance.  The image judged stays in the build tree
// when a check fails.
//
// What the picture must show depends on the font that stands behind
// "Sans" on this machine.  So the word is measured once, upright, as Pango
// sets it in that font, and every spoke of the picture is judged against
// that measure: where its ink lies and reaches, how much ink there is, how
// it is spread and slanted.  The tolerances are the same whatever the font.

#include "support.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

using namespace spokelet_test;

namespace {

const double pi = 3.141592653589793;
const double centre = 150.0;  // the wheel's centre, on both axes
const double rim = 150.0;     // from the centre to the top of each layout box
constexpr std::size_t word_count = 10;

// Colour components may differ from the exact value by one level of 255:
// cairo stores colours at 16 bits and the PNG holds 8.
const double colour_tolerance = 1.0;

// Word i stands i * 36 degrees clockwise from upright.
double word_angle(std::size_t word)
{
    return static_cast<double>(word) * 36.0;
}

// The red component of a word's colour, from 0 to 1; blue is 1 - red.
double expected_red(std::size_t word)
{
    return (std::cos((word_angle(word) - 60.0) * pi / 180.0) + 1.0) / 2.0;
}

bool is_white(const Pixel &p)
{
    return p.r == 255 && p.g == 255 && p.b == 255;
}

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

    void add(double x, double y, double coverage)
    {
        area += coverage;
        sx += coverage * x;
        sy += coverage * y;
        sxx += coverage * x * x;
        syy += coverage * y * y;
        sxy += coverage * x * y;
        if (coverage >= 0.5) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }

    // Adds a glyph's moments, taken relative to its origin, with the origin
    // at (x, y).
    void add_shifted(const Moments &g, double x, double y)
    {
        area += g.area;
        sx += g.sx + x * g.area;
        sy += g.sy + y * g.area;
        sxx += g.sxx + 2.0 * x * g.sx + x * x * g.area;
        syy += g.syy + 2.0 * y * g.sy + y * y * g.area;
        sxy += g.sxy + x * g.sy + y * g.sx + x * y * g.area;
        left = std::min(left, g.left + x);
        right = std::max(right, g.right + x);
        top = std::min(top, g.top + y);
        bottom = std::max(bottom, g.bottom + y);
    }

    [[nodiscard]] double mean_x() const { return sx / area; }
    [[nodiscard]] double mean_y() const { return sy / area; }
    [[nodiscard]] double spread_x() const { return std::sqrt(sxx / area - mean_x() * mean_x()); }
    [[nodiscard]] double spread_y() const { return std::sqrt(syy / area - mean_y() * mean_y()); }
    // How far the ink leans: the change of x per unit of y, 0 for an
    // upright face, about 0.2 for a 12 degree oblique one.
    [[nodiscard]] double slant() const
    {
        const double cov = sxy / area - mean_x() * mean_y();
        return -cov / (spread_y() * spread_y());
    }
};

// One glyph's ink as the rasteriser places it: drawn upright with its
// origin at (ox, oy) on a canvas of the given size, in coordinates relative
// to that origin.
Moments draw_glyph(PangoFont *font, const PangoGlyphInfo &glyph, int width, int height, double ox,
                   double oy)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t *cr = cairo_create(surface);
    PangoGlyphString *one = pango_glyph_string_new();
    pango_glyph_string_set_size(one, 1);
    one->glyphs[0] = glyph;
    one->glyphs[0].geometry.x_offset = 0;
    one->glyphs[0].geometry.y_offset = 0;
    one->log_clusters[0] = 0;
    cairo_move_to(cr, ox, oy);
    pango_cairo_show_glyph_string(cr, font, one);
    pango_glyph_string_free(one);
    cairo_destroy(cr);

    cairo_surface_flush(surface);
    Moments m;
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const int alpha = data[static_cast<std::ptrdiff_t>(y) * stride + x];
            if (alpha != 0) {
                m.add(x + 0.5 - ox, y + 0.5 - oy, alpha / 255.0);
            }
        }
    }
    cairo_surface_destroy(surface);
    return m;
}

// "Text" in "Sans Bold 27" as Pango sets it upright in the installed font,
// in canvas units, and what that says each spoke of the wheel must be.
struct WordMeasure {
    std::string font;    // the font Pango loaded
    std::string family;  // its family
    int weight = 0;      // its weight, as Pango's PangoWeight
    double width = 0.0;  // logical width and height of the layout
    double height = 0.0;
    PangoRectangle ink{};  // ink rectangle in Pango units, from the layout's top-left
    // Each spoke's ink, in its own upright layout frame: the word's glyphs,
    // each moved as the rasteriser moves it at that spoke (see below).
    // Where the rasteriser may place a glyph either way, a spoke has more
    // than one right placement.
    std::array<std::vector<Moments>, word_count> spokes;
};

// A glyph of the laid-out word: the font that draws it and where its
// origin lies in the layout frame.
struct LaidGlyph {
    PangoFont *font;
    PangoGlyphInfo glyph;
    double x, y;
};

std::vector<LaidGlyph> laid_glyphs(PangoLayout *layout)
{
    std::vector<LaidGlyph> glyphs;
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    do {
        const PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
        // A machine without any font lays the text out with none.
        if (run == nullptr || run->item->analysis.font == nullptr) {
            continue;
        }
        PangoRectangle run_rect;
        pango_layout_iter_get_run_extents(iter, nullptr, &run_rect);
        const int baseline = pango_layout_iter_get_baseline(iter);
        int advance = run_rect.x;
        for (int g = 0; g < run->glyphs->num_glyphs; g++) {
            const PangoGlyphInfo &glyph = run->glyphs->glyphs[g];
            const double scale = PANGO_SCALE;
            glyphs.push_back({run->item->analysis.font, glyph,
                              (advance + glyph.geometry.x_offset) / scale,
                              (baseline + glyph.geometry.y_offset) / scale});
            advance += glyph.geometry.width;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return glyphs;
}

// The rasteriser puts each glyph's origin on its own grid of device
// positions (cairo's image backend: the nearest whole pixel), so a turned
// word's glyphs move by up to half a pixel each, every spoke differently.
// Where each glyph lands is measured, not assumed: the glyph is drawn
// upright with its origin at the same fraction of a pixel as at the spoke,
// and the shift of its ink is that glyph's move at that spoke.  Adds to
// each spoke the placements of the word drawn with these glyphs.
void place_glyphs(const std::vector<LaidGlyph> &glyphs, double width,
                  std::array<std::vector<Moments>, word_count> &spokes)
{
    const double pad = 8.0;
    const double hair = 1.0 / 128.0;
    const int canvas = static_cast<int>(std::ceil(2.0 * width + 2.0 * pad));
    std::vector<Moments> uprights(glyphs.size());
    std::transform(glyphs.begin(), glyphs.end(), uprights.begin(), [&](const LaidGlyph &g) {
        return draw_glyph(g.font, g.glyph, canvas, canvas, pad, canvas / 2.0);
    });
    for (std::size_t word = 0; word < word_count; word++) {
        const double t = word_angle(word) * pi / 180.0;
        const double c = std::cos(t);
        const double s = std::sin(t);
        std::vector<Moments> placements(1);
        for (std::size_t i = 0; i < glyphs.size(); i++) {
            const LaidGlyph &g = glyphs[i];
            const Moments &upright = uprights[i];
            // Where the spoke puts the glyph's origin on the canvas.
            const double lx = g.x - width / 2.0;
            const double ly = g.y - rim;
            const double dx = centre + lx * c - ly * s;
            const double dy = centre + lx * s + ly * c;
            // Drawn a hair to either side of the spoke's fraction of a
            // pixel: where the rasteriser's rounding flips within that hair,
            // both placements are right.
            std::vector<Point> moves;
            for (const double ex : {-hair, hair}) {
                for (const double ey : {-hair, hair}) {
                    const Moments placed =
                        draw_glyph(g.font, g.glyph, canvas, canvas, pad + dx - std::floor(dx) + ex,
                                   canvas / 2.0 + dy - std::floor(dy) + ey);
                    const Point move{placed.mean_x() - upright.mean_x() + ex,
                                     placed.mean_y() - upright.mean_y() + ey};
                    if (std::none_of(moves.begin(), moves.end(), [&](const Point &p) {
                            return std::hypot(p.x - move.x, p.y - move.y) < 0.1;
                        })) {
                        moves.push_back(move);
                    }
                }
            }
            // Each move, from the canvas's axes into the word's.
            std::vector<Moments> next;
            for (const Moments &before : placements) {
                for (const Point &move : moves) {
                    Moments after = before;
                    after.add_shifted(upright, g.x + move.x * c + move.y * s,
                                      g.y - move.x * s + move.y * c);
                    next.push_back(after);
                }
            }
            placements = std::move(next);
        }
        spokes.at(word).insert(spokes.at(word).end(), placements.begin(), placements.end());
    }
}

WordMeasure measure_word()
{
    WordMeasure m;
    m.font = "no font";
    cairo_surface_t *probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t *cr = cairo_create(probe);
    PangoLayout *layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, "Text", -1);
    PangoFontDescription *desc = pango_font_description_from_string("Sans Bold 27");
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    PangoRectangle logical;
    pango_layout_get_extents(layout, &m.ink, &logical);
    m.width = logical.width / static_cast<double>(PANGO_SCALE);
    m.height = logical.height / static_cast<double>(PANGO_SCALE);

    const std::vector<LaidGlyph> glyphs = laid_glyphs(layout);
    if (!glyphs.empty()) {
        PangoFontDescription *loaded = pango_font_describe(glyphs[0].font);
        gchar *name = pango_font_description_to_string(loaded);
        m.font = name;
        const char *family = pango_font_description_get_family(loaded);
        m.family = family != nullptr ? family : "";
        m.weight = pango_font_description_get_weight(loaded);
        g_free(name);
        pango_font_description_free(loaded);
    }
    place_glyphs(glyphs, m.width, m.spokes);

    // The rasteriser hints an upright glyph as fontconfig says, but a
    // turned one, depending on its version and settings, in its own default
    // way or not at all: the same glyphs, at the same places, drawn with
    // each of those hintings are right too.
    for (const cairo_hint_style_t style : {CAIRO_HINT_STYLE_NONE, CAIRO_HINT_STYLE_FULL}) {
        PangoLayout *hinted = pango_cairo_create_layout(cr);
        pango_layout_set_text(hinted, "Text", -1);
        pango_layout_set_font_description(hinted, pango_layout_get_font_description(layout));
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, style);
        pango_cairo_context_set_font_options(pango_layout_get_context(hinted), options);
        cairo_font_options_destroy(options);
        pango_layout_context_changed(hinted);
        std::vector<LaidGlyph> restyled = laid_glyphs(hinted);
        if (restyled.size() == glyphs.size()) {
            for (std::size_t g = 0; g < glyphs.size(); g++) {
                restyled[g].x = glyphs[g].x;
                restyled[g].y = glyphs[g].y;
            }
            place_glyphs(restyled, m.width, m.spokes);
        }
        g_object_unref(hinted);
    }

    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    return m;
}

// Counts the pixels that fail a check and the worst amount by which they
// fail, and says so.
struct Tally {
    long off = 0;
    double worst = 0.0;
    std::string first;

    void add(int x, int y, double by, const Pixel &p)
    {
        if (off++ == 0) {
            std::ostringstream s;
            s << "(" << x << "," << y << ") is rgba(" << p.r << "," << p.g << "," << p.b << ","
              << p.a << ")";
            first = s.str();
        }
        worst = std::max(worst, by);
    }
};

std::ostream &operator<<(std::ostream &out, const Tally &t)
{
    out << t.off << " pixels off";
    if (t.off > 0) {
        out << ", worst by " << t.worst << "; first " << t.first;
    }
    return out;
}

// A canvas pixel's centre in word i's upright layout frame, the frame in
// which the word was measured.
Point layout_point(int px, int py, std::size_t word, const WordMeasure &m)
{
    const double dx = px + 0.5 - centre;
    const double dy = py + 0.5 - centre;
    const double t = word_angle(word) * pi / 180.0;
    const double u = dx * std::cos(t) + dy * std::sin(t);
    const double v = -dx * std::sin(t) + dy * std::cos(t);
    return {u + m.width / 2.0, v + rim};
}

// How far a point lies outside the word's ink rectangle; 0 inside it.
double outside_ink(const Point &p, const WordMeasure &m)
{
    const double scale = PANGO_SCALE;
    const double x0 = m.ink.x / scale;
    const double y0 = m.ink.y / scale;
    const double x1 = x0 + m.ink.width / scale;
    const double y1 = y0 + m.ink.height / scale;
    return std::hypot(std::max({x0 - p.x, 0.0, p.x - x1}), std::max({y0 - p.y, 0.0, p.y - y1}));
}

// An antialiased pixel takes some colour from an edge up to half a
// diagonal (0.71) from its centre, and the rasteriser moves each glyph by
// up to half a pixel along each axis, another half diagonal.
const double ink_margin = 1.5;

// What the picture shows of one spoke.
struct Spoke {
    Moments ink;     // in the word's own layout frame
    Tally colour;    // fully covered pixels of another colour than the word's
    long solid = 0;  // fully covered pixels of the word's colour
    double red_sum = 0.0, blue_sum = 0.0;
};

struct Analysis {
    std::array<Spoke, word_count> spokes;
    Tally stray;    // ink outside every word's ink rectangle
    Tally crowded;  // ink where more than two words' rectangles meet
};

// Splits each pixel's ink among the words whose ink rectangles reach it.
// Where only one does, all of the ink is that word's.  Where two meet, the
// pixel's green and red say how much of each word's colour it holds: each
// word has no green and the background has no other colour, so
// 1 - g/255 is the total coverage and (r - g)/255 weighs the two reds.
Analysis analyse(const Image &image, const WordMeasure &m)
{
    Analysis a;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            if (is_white(p)) {
                continue;
            }
            std::array<std::size_t, 2> near{};
            std::array<Point, 2> at{};
            std::size_t n = 0;
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t word = 0; word < word_count; word++) {
                const Point q = layout_point(x, y, word, m);
                const double d = outside_ink(q, m);
                nearest = std::min(nearest, d);
                if (d <= ink_margin) {
                    if (n < 2) {
                        near.at(n) = word;
                        at.at(n) = q;
                    }
                    n++;
                }
            }
            if (n == 0) {
                a.stray.add(x, y, nearest, p);
                continue;
            }
            if (n > 2) {
                a.crowded.add(x, y, static_cast<double>(n), p);
                continue;
            }
            const double total = (255.0 - p.g) / 255.0;
            if (n == 1) {
                Spoke &s = a.spokes.at(near[0]);
                s.ink.add(at[0].x, at[0].y, total);
                if (p.g == 0) {
                    const double red = expected_red(near[0]) * 255.0;
                    const double by = std::max(std::abs(p.r - red), std::abs(p.b - (255.0 - red)));
                    if (by > colour_tolerance) {
                        s.colour.add(x, y, by, p);
                    } else {
                        s.solid++;
                        s.red_sum += p.r;
                        s.blue_sum += p.b;
                    }
                }
                continue;
            }
            // Two words: solve c0 + c1 = total, red0 c0 + red1 c1 = (r - g)/255.
            const double red0 = expected_red(near[0]);
            const double red1 = expected_red(near[1]);
            const double reds = (p.r - p.g) / 255.0;
            const double c0 = std::clamp((reds - red1 * total) / (red0 - red1), 0.0, total);
            a.spokes.at(near[0]).ink.add(at[0].x, at[0].y, c0);
            a.spokes.at(near[1]).ink.add(at[1].x, at[1].y, total - c0);
        }
    }
    return a;
}

// One measure of a spoke, beside what the upright word says it must be.
struct Check {
    const char *what;
    double expected;
    double actual;
    double tolerance;
    const char *why;
};

std::vector<Check> spoke_checks(const Moments &word, const Moments &spoke)
{
    // A turned glyph is sampled on another grid than the upright one and
    // hinted differently or not at all.  That moves a centroid or a spread
    // by a few hundredths of a pixel, and the ink area by well under one
    // percent; a face whose contours overlap can lose a few pixels of ink
    // at some angles, which moves its centroid by up to a fifth of a
    // pixel.  Each fault these checks are for moves them much further: a
    // pixel of displacement, a point of type size, another weight or
    // width, a few degrees of slant.
    const double position = 0.3;
    const double spread = 0.2;
    // The outermost pixel centres that are at least half covered lie up to
    // half a diagonal inside the ink's edge, in the upright word and in the
    // spoke alike.
    const double extent = 1.5;
    return {
        {"ink area (relative)", 1.0, spoke.area / word.area, 0.02,
         "a point of type size changes it by 7 %, another weight or width by more"},
        {"centroid along the baseline", word.mean_x(), spoke.mean_x(), position,
         "the word centred on its ray, on the wheel's centre, at its angle"},
        {"centroid across the baseline", word.mean_y(), spoke.mean_y(), position,
         "the top of its layout box on the rim, on the wheel's centre"},
        {"spread along the baseline", word.spread_x(), spoke.spread_x(), spread,
         "the word's width: its size and stretch"},
        {"spread across the baseline", word.spread_y(), spoke.spread_y(), spread,
         "the word's height: its size"},
        {"slant", word.slant(), spoke.slant(), 0.05,
         "an upright face; a 12 degree oblique adds about 0.2"},
        {"left end of the ink", word.left, spoke.left, extent, "where the ink must reach"},
        {"right end of the ink", word.right, spoke.right, extent, "where the ink must reach"},
        {"outer edge of the ink", word.top, spoke.top, extent, "where the ink must reach"},
        {"inner edge of the ink", word.bottom, spoke.bottom, extent, "where the ink must reach"},
    };
}

// The placement that a spoke matches best, and its checks.
std::vector<Check> best_checks(const std::vector<Moments> &placements, const Moments &spoke)
{
    std::vector<Check> best;
    double best_score = std::numeric_limits<double>::infinity();
    for (const Moments &placement : placements) {
        std::vector<Check> checks = spoke_checks(placement, spoke);
        double score = 0.0;
        for (const Check &c : checks) {
            score = std::max(score, std::abs(c.actual - c.expected) / c.tolerance);
        }
        if (score < best_score) {
            best_score = score;
            best = std::move(checks);
        }
    }
    return best;
}

class Picture : public ::testing::Test {
protected:
    // Every test process draws its own picture, so tests may run in
    // parallel.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<ScratchDir>(output_root() + "/picture");
        drawn_ = run_args({path()});
        image_ = load_png(path());
        word_ = measure_word();
        std::cout << "[   FONT   ] Sans Bold 27 is " << word_.font << "\n";
    }

    static void TearDownTestSuite() { dir_.reset(); }

    static std::string path() { return *dir_ / "wheel.png"; }

    void SetUp() override
    {
        ASSERT_EQ(drawn_.status, 0) << drawn_.err;
        ASSERT_EQ(image_.error, "");
        ASSERT_EQ(image_.width, 300);
        ASSERT_EQ(image_.height, 300);
        ASSERT_GT(word_.spokes[0].at(0).area, 100.0)
            << "Pango set the word in no font with ink (" << word_.font << ")";
    }

    void TearDown() override
    {
        if (HasFailure()) {
            dir_->keep();
            std::cout << "[   KEPT   ] image judged: " << path() << "\n";
        }
    }

    static std::unique_ptr<ScratchDir> dir_;
    static Outcome drawn_;
    static Image image_;
    static WordMeasure word_;
};

std::unique_ptr<ScratchDir> Picture::dir_;
Outcome Picture::drawn_;
Image Picture::image_;
WordMeasure Picture::word_;

TEST_F(Picture, IsFullyOpaque)
{
    Tally translucent;
    for (int y = 0; y < image_.height; y++) {
        for (int x = 0; x < image_.width; x++) {
            const Pixel &p = image_.at(x, y);
            if (p.a != 255) {
                translucent.add(x, y, 255 - p.a, p);
            }
        }
    }
    EXPECT_EQ(translucent.off, 0) << translucent;
}

TEST_F(Picture, HoldsOnlyWhiteAndRedBlueShades)
{
    // Every word's colour has red + blue = 255 and no green; antialiasing
    // mixes it with white or with a neighbour, which keeps r + b - g at 255.
    Tally stray;
    for (int y = 0; y < image_.height; y++) {
        for (int x = 0; x < image_.width; x++) {
            const Pixel &p = image_.at(x, y);
            const double by = std::abs(p.r + p.b - p.g - 255);
            if (by > 2 * colour_tolerance) {
                stray.add(x, y, by, p);
            }
        }
    }
    EXPECT_EQ(stray.off, 0) << stray << " (tolerance " << 2 * colour_tolerance << ")";
}

TEST_F(Picture, InkLiesWithinTheWordsInkRectangles)
{
    // Each word's ink rectangle, as Pango reports it for the upright word,
    // turned and placed where that word belongs.  Outside all ten the
    // canvas is white: the middle, the corners, and beyond each word's top.
    const Analysis a = analyse(image_, word_);
    EXPECT_EQ(a.stray.off, 0) << a.stray << " pixels beyond the margin (" << ink_margin
                              << " pixel) of every word's ink rectangle";
    EXPECT_EQ(a.crowded.off, 0) << a.crowded << ": more than two words meet there";
}

TEST_F(Picture, EachSpokeIsTheWordInItsOwnColourAndPlace)
{
    const Analysis a = analyse(image_, word_);
    for (std::size_t word = 0; word < word_count; word++) {
        SCOPED_TRACE("word " + std::to_string(word) + " at " +
                     std::to_string(static_cast<int>(word_angle(word))) + " degrees");
        const Spoke &s = a.spokes.at(word);
        const double red = expected_red(word) * 255.0;
        EXPECT_EQ(s.colour.off, 0) << s.colour << " (expected rgb(" << red << ",0," << 255 - red
                                   << "), tolerance " << colour_tolerance << ")";
        ASSERT_GT(s.ink.area, 0.0) << "no ink where the word belongs";
        for (const Check &c : best_checks(word_.spokes.at(word), s.ink)) {
            EXPECT_NEAR(c.actual, c.expected, c.tolerance)
                << c.what << ", in pixels of the word's own frame unless relative (" << c.why
                << ")";
        }
    }
}

TEST_F(Picture, OppositeWordsSwapRedAndBlue)
{
    const Analysis a = analyse(image_, word_);
    for (std::size_t word = 0; word < 5; word++) {
        SCOPED_TRACE("words " + std::to_string(word) + " and " + std::to_string(word + 5));
        const Spoke &s = a.spokes.at(word);
        const Spoke &t = a.spokes.at(word + 5);
        ASSERT_GT(s.solid, 0);
        ASSERT_GT(t.solid, 0);
        const auto n = static_cast<double>(s.solid);
        const auto m = static_cast<double>(t.solid);
        EXPECT_NEAR(s.red_sum / n, t.blue_sum / m, colour_tolerance);
        EXPECT_NEAR(s.blue_sum / n, t.red_sum / m, colour_tolerance);
    }
}

TEST_F(Picture, MatchesTheReferenceImageForDejaVuSansBold)
{
    // The picture as a Debian machine draws it with only the packages this
    // project installs, where "Sans Bold" is DejaVu Sans Bold.  This shows
    // what no measure above does: the very glyphs of the very word.
    if (word_.family != "DejaVu Sans" || word_.weight != PANGO_WEIGHT_BOLD) {
        GTEST_SKIP() << "Sans Bold 27 is " << word_.font
                     << " here; the reference image needs DejaVu Sans Bold";
    }
    const Image reference = load_png(SPOKELET_REFERENCE);
    ASSERT_EQ(reference.error, "") << SPOKELET_REFERENCE;
    ASSERT_EQ(reference.width, image_.width);
    ASSERT_EQ(reference.height, image_.height);

    // Another rasteriser's or hinting setting's antialiasing may move an
    // edge pixel by a few levels, and a handful of pixels further; another
    // glyph or word changes hundreds of pixels by far more.
    const int pixel_tolerance = 8;
    const long pixels_allowed = 20;
    Tally off;
    Image difference = image_;
    for (int y = 0; y < image_.height; y++) {
        for (int x = 0; x < image_.width; x++) {
            const Pixel &p = image_.at(x, y);
            const Pixel &q = reference.at(x, y);
            const int by = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                                     std::abs(p.a - q.a)});
            if (by > pixel_tolerance) {
                off.add(x, y, by, p);
            }
            // White where the two agree, darker the more they differ.
            const int shade = 255 - std::min(255, 4 * by);
            difference.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                              static_cast<std::size_t>(x)] = {shade, shade, shade, 255};
        }
    }
    EXPECT_LE(off.off, pixels_allowed)
        << off << " (per-pixel tolerance " << pixel_tolerance << ", reference "
        << SPOKELET_REFERENCE
        << ", drawn with Debian's default slight hinting; other hinting moves edges too)";
    if (HasFailure()) {
        const std::string diff_path = *dir_ / "difference.png";
        save_png(difference, diff_path);
        std::cout << "[   KEPT   ] difference: " << diff_path << "\n";
    }
}

}  // namespace
