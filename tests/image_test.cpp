// The picture itself, judged pixel by pixel.  Like cairo's own test suite,
// each check reports how many pixels are off and by how much at worst,
// against a stated tolerance.  The image judged stays in the build tree
// when a check fails.
//
// What the picture must show depends on the font that stands behind
// "Sans" on this machine, so every spoke is judged against the wheel's
// model (wheel_model.h): where its ink lies and reaches, how much ink there
// is, how it is spread and slanted.  The tolerances are the same whatever
// the font.

#include "support.h"
#include "wheel_model.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

using namespace spokelet_test;

namespace {

// Colour components may differ from the exact value by one level of 255:
// cairo stores colours at 16 bits and the PNG holds 8.
const double colour_tolerance = 1.0;

bool is_white(const Pixel &p)
{
    return p.r == 255 && p.g == 255 && p.b == 255;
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

// Whether the model puts some of a word's ink on a pixel or on one of its
// eight neighbours: a coordinate that differs from the program's in its
// last bit can round a glyph's origin to the neighbouring pixel.
bool near_ink(const SpokeModel &spoke, int x, int y)
{
    for (int ny = std::max(0, y - 1); ny <= std::min(canvas_size - 1, y + 1); ny++) {
        for (int nx = std::max(0, x - 1); nx <= std::min(canvas_size - 1, x + 1); nx++) {
            if (spoke.at(nx, ny) > 0.0) {
                return true;
            }
        }
    }
    return false;
}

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

// Splits each pixel's ink among the words whose glyphs reach it.  Where
// only one does, all of the ink is that word's.  Where two meet, the
// pixel's green and red say how much of each word's colour it holds: each
// word has no green and the background has no other colour, so
// 1 - g/255 is the total coverage and (r - g)/255 weighs the two reds.
Analysis analyse(const Image &image, const WheelModel &m)
{
    Analysis a;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            if (is_white(p)) {
                continue;
            }
            std::array<std::size_t, 2> near{};
            std::size_t n = 0;
            for (std::size_t word = 0; word < word_count; word++) {
                if (near_ink(m.spokes.at(word), x, y)) {
                    if (n < 2) {
                        near.at(n) = word;
                    }
                    n++;
                }
            }
            if (n == 0) {
                a.stray.add(x, y, 255.0 - p.g, p);
                continue;
            }
            if (n > 2) {
                a.crowded.add(x, y, static_cast<double>(n), p);
                continue;
            }
            const double total = (255.0 - p.g) / 255.0;
            const Point at0 = word_point(x, y, near[0], m.spokes.at(near[0]));
            if (n == 1) {
                Spoke &s = a.spokes.at(near[0]);
                s.ink.add(at0, total);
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
            const double c0 = std::clamp((reds - (red1 * total)) / (red0 - red1), 0.0, total);
            a.spokes.at(near[0]).ink.add(at0, c0);
            a.spokes.at(near[1]).ink.add(word_point(x, y, near[1], m.spokes.at(near[1])),
                                         total - c0);
        }
    }
    return a;
}

// One measure of a spoke, beside what the model says it must be.
struct Check {
    const char *what;
    double expected;
    double actual;
    double tolerance;
    const char *why;
};

std::vector<Check> spoke_checks(const Moments &model, const Moments &spoke)
{
    // The model is the rasteriser's own drawing of each glyph where the
    // wheel puts it; the picture differs from it only where glyphs or
    // words overlap, whose coverage the model adds up and the picture
    // blends.  That moves a centroid or spread by a few thousandths of a
    // pixel.  Each fault these checks are for moves them far further: a
    // pixel of displacement, a point of type size, another weight or
    // width, a few degrees of slant.
    const double position = 0.1;
    const double spread = 0.1;
    // The outermost pixel centres that are at least half covered: one
    // pixel either way where a glyph's origin may round to a neighbour.
    const double extent = 1.0;
    return {
        {"ink area (relative)", 1.0, spoke.area / model.area, 0.01,
         "a point of type size changes it by 7 %, another weight or width by more"},
        {"centroid along the baseline", model.mean_x(), spoke.mean_x(), position,
         "the word centred on its ray, on the wheel's centre, at its angle"},
        {"centroid across the baseline", model.mean_y(), spoke.mean_y(), position,
         "the top of its layout box on the rim, on the wheel's centre"},
        {"spread along the baseline", model.spread_x(), spoke.spread_x(), spread,
         "the word's width: its size and stretch"},
        {"spread across the baseline", model.spread_y(), spoke.spread_y(), spread,
         "the word's height: its size"},
        {"slant", model.slant(), spoke.slant(), 0.02,
         "an upright face; a 12 degree oblique adds about 0.2"},
        {"left end of the ink", model.left, spoke.left, extent, "where the ink must reach"},
        {"right end of the ink", model.right, spoke.right, extent, "where the ink must reach"},
        {"outer edge of the ink", model.top, spoke.top, extent, "where the ink must reach"},
        {"inner edge of the ink", model.bottom, spoke.bottom, extent, "where the ink must reach"},
    };
}

class Picture : public ::testing::Test {
protected:
    // Every test process draws its own picture, so tests may run in
    // parallel.
    static void SetUpTestSuite()
    {
        use_font_settings();
        dir_ = std::make_unique<ScratchDir>(output_root() + "/picture");
        drawn_ = run_args({path()});
        image_ = load_png(path());
        model_ = model_wheel();
        std::cout << "[   FONT   ] Sans Bold 27 is " << model_.font << "\n";
    }

    static void TearDownTestSuite() { dir_.reset(); }

    static std::string path() { return *dir_ / "wheel.png"; }

    void SetUp() override
    {
        ASSERT_EQ(drawn_.status, 0) << drawn_.err;
        ASSERT_EQ(image_.error, "");
        ASSERT_EQ(image_.width, canvas_size);
        ASSERT_EQ(image_.height, canvas_size);
        ASSERT_GT(model_.spokes[0].ink.area, 100.0)
            << "Pango set the word in no font with ink (" << model_.font << ")";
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
    static WheelModel model_;
};

std::unique_ptr<ScratchDir> Picture::dir_;
Outcome Picture::drawn_;
Image Picture::image_;
WheelModel Picture::model_;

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

TEST_F(Picture, InkLiesOnlyWhereTheWordsGlyphsBelong)
{
    // Outside the ten words' glyphs, as the model places them, the canvas
    // is white: the middle, the corners, between the spokes and beyond
    // each word's top.
    const Analysis a = analyse(image_, model_);
    EXPECT_EQ(a.stray.off, 0) << a.stray << " (by how much the pixel is covered, of 255) "
                              << "more than a pixel away from every word's glyphs";
    EXPECT_EQ(a.crowded.off, 0) << a.crowded << ": more than two words meet there";
}

TEST_F(Picture, EachSpokeIsTheWordInItsOwnColourAndPlace)
{
    const Analysis a = analyse(image_, model_);
    std::vector<std::pair<std::string, double>> worst;
    for (std::size_t word = 0; word < word_count; word++) {
        SCOPED_TRACE("word " + std::to_string(word) + " at " +
                     std::to_string(static_cast<int>(word_angle(word))) + " degrees");
        const Spoke &s = a.spokes.at(word);
        const double red = expected_red(word) * 255.0;
        EXPECT_EQ(s.colour.off, 0) << s.colour << " (expected rgb(" << red << ",0," << 255 - red
                                   << "), tolerance " << colour_tolerance << ")";
        ASSERT_GT(s.ink.area, 0.0) << "no ink where the word belongs";
        const std::vector<Check> checks = spoke_checks(model_.spokes.at(word).ink, s.ink);
        for (std::size_t i = 0; i < checks.size(); i++) {
            const Check &c = checks[i];
            EXPECT_NEAR(c.actual, c.expected, c.tolerance)
                << c.what << ", in pixels of the word's own frame unless relative (" << c.why
                << ")";
            worst.resize(checks.size());
            worst[i] = {c.what, std::max(worst[i].second, std::abs(c.actual - c.expected))};
        }
    }
    // How close the picture came to the model, for the record.
    for (const auto &[what, by] : worst) {
        std::cout << "[ MEASURED ] " << what << ": worst " << by << " from the model\n";
    }
}

TEST_F(Picture, OppositeWordsSwapRedAndBlue)
{
    const Analysis a = analyse(image_, model_);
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

TEST_F(Picture, MatchesTheReferenceImageOfItsRenderingStack)
{
    // The picture as it was looked at and kept for this face, these
    // libraries and these font options.  This shows what no measure above
    // does: the very glyphs of the very word.
    const std::string stack = rendering_stack();
    std::cout << "[  STACK   ] " << stack << "\n";
    const std::string reference_path = std::string(SPOKELET_REFERENCES) + "/" + stack + ".png";
    const char *rebaseline = g_getenv("SPOKELET_REBASELINE");
    if (rebaseline != nullptr && *rebaseline != '\0') {
        save_png(image_, reference_path);
        GTEST_SKIP() << "wrote the picture as the reference for " << stack << ": " << reference_path
                     << "; look at it before committing it";
    }
    if (!exists(reference_path)) {
        std::string known;
        for (const std::string &name : entries(SPOKELET_REFERENCES)) {
            known += "\n  " + name;
        }
        GTEST_SKIP() << "no reference image for this rendering stack, " << stack
                     << "; references exist for:" << known;
    }
    std::cout << "[ REFERENCE] " << reference_path << "\n";
    const Image reference = load_png(reference_path);
    ASSERT_EQ(reference.error, "") << reference_path;
    ASSERT_EQ(reference.width, image_.width);
    ASSERT_EQ(reference.height, image_.height);

    // Another patch release of a library may move an edge pixel by a few
    // levels; another glyph, place or word changes hundreds of pixels by
    // far more.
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
            difference
                .pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width)) +
                        static_cast<std::size_t>(x)] = {shade, shade, shade, 255};
        }
    }
    EXPECT_LE(off.off, pixels_allowed) << off << " (per-pixel tolerance " << pixel_tolerance
                                       << ", reference " << reference_path << ")";
    if (HasFailure()) {
        const std::string diff_path = *dir_ / "difference.png";
        save_png(difference, diff_path);
        std::cout << "[   KEPT   ] difference: " << diff_path << "\n";
    }
}

}  // namespace
