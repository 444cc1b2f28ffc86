// The picture itself, judged pixel by pixel.  Like cairo's own test suite,
// each check reports how many pixels are off and by how much at worst,
// against a stated tolerance.  The image judged stays in the build tree
// when a check fails.

#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

using namespace spokelet_test;

namespace {

const double pi = 3.141592653589793;
const double centre = 150.0;

// Colour components may differ from the exact value by one level of 255:
// cairo stores colours at 16 bits and the PNG holds 8.
const double colour_tolerance = 1.0;

// The ten words: word i stands i * 36 degrees clockwise from upright.
double word_angle(int word)
{
    return word * 36.0;
}

double expected_red(int word)
{
    return (std::cos((word_angle(word) - 60.0) * pi / 180.0) + 1.0) / 2.0 * 255.0;
}

bool is_white(const Pixel &p)
{
    return p.r == 255 && p.g == 255 && p.b == 255;
}

// Green is 0 in every word's colour and 255 in the background, so a pixel
// with no green at all is one that a word covers completely.
bool is_solid(const Pixel &p)
{
    return p.g == 0;
}

// Where a pixel's centre lies, seen from the wheel centre.
struct Polar {
    double dx, dy;
    double radius;
    double angle;  // degrees clockwise from straight up, in [0, 360)
};

Polar polar(int x, int y)
{
    Polar p;
    p.dx = x + 0.5 - centre;
    p.dy = y + 0.5 - centre;
    p.radius = std::hypot(p.dx, p.dy);
    p.angle = std::atan2(p.dx, -p.dy) * 180.0 / pi;
    if (p.angle < 0) {
        p.angle += 360.0;
    }
    return p;
}

// Signed difference between two angles, in (-180, 180].
double angle_between(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) {
        d -= 360.0;
    }
    if (d <= -180.0) {
        d += 360.0;
    }
    return d;
}

// A pixel's position in a word's own upright frame: u runs along the
// baseline, v points down the spoke towards the centre (negative outwards).
struct Frame {
    double u, v;
};

Frame word_frame(const Polar &p, int word)
{
    const double t = word_angle(word) * pi / 180.0;
    return {p.dx * std::cos(t) + p.dy * std::sin(t), -p.dx * std::sin(t) + p.dy * std::cos(t)};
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
    return out << t.off << " pixels off, worst by " << t.worst << "; first " << t.first;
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
    }

    static void TearDownTestSuite() { dir_.reset(); }

    static std::string path() { return *dir_ / "wheel.png"; }

    void SetUp() override
    {
        ASSERT_EQ(drawn_.status, 0) << drawn_.err;
        ASSERT_EQ(image_.error, "");
        ASSERT_EQ(image_.width, 300);
        ASSERT_EQ(image_.height, 300);
    }

    void TearDown() override
    {
        if (HasFailure()) {
            dir_->keep();
            std::cout << "[   KEPT   ] image judged: " << path() << "\n";
        }
    }

    template <typename F>
    static void each_pixel(F f)
    {
        for (int y = 0; y < image_.height; y++) {
            for (int x = 0; x < image_.width; x++) {
                f(x, y, image_.at(x, y), polar(x, y));
            }
        }
    }

    static std::unique_ptr<ScratchDir> dir_;
    static Outcome drawn_;
    static Image image_;
};

std::unique_ptr<ScratchDir> Picture::dir_;
Outcome Picture::drawn_;
Image Picture::image_;

TEST_F(Picture, IsFullyOpaque)
{
    Tally translucent;
    each_pixel([&](int x, int y, const Pixel &p, const Polar &) {
        if (p.a != 255) {
            translucent.add(x, y, 255 - p.a, p);
        }
    });
    EXPECT_EQ(translucent.off, 0) << translucent;
}

TEST_F(Picture, HoldsOnlyWhiteAndRedBlueShades)
{
    // Every word's colour has red + blue = 255 and no green; antialiasing
    // mixes it with white or with a neighbour, which keeps r + b - g at 255.
    Tally stray;
    each_pixel([&](int x, int y, const Pixel &p, const Polar &) {
        const double by = std::abs(p.r + p.b - p.g - 255);
        if (by > 2 * colour_tolerance) {
            stray.add(x, y, by, p);
        }
    });
    EXPECT_EQ(stray.off, 0) << stray << " (tolerance " << 2 * colour_tolerance << ")";
}

TEST_F(Picture, InkStaysInTheRingOfSpokes)
{
    // A word's layout box reaches at most a line of 36-pixel type, about
    // 42 pixels, inwards from the rim at 150: no ink inside radius 100.
    // Its top lies on the rim, and the glyphs stay below the top of the
    // box: no ink beyond it either, so the middle and the corners of the
    // canvas are untouched white.
    const double inner = 100.0;
    const double rim = 150.0;
    Tally inside;
    Tally outside;
    long ink = 0;
    each_pixel([&](int x, int y, const Pixel &p, const Polar &q) {
        if (is_white(p)) {
            return;
        }
        ink++;
        if (q.radius < inner) {
            inside.add(x, y, inner - q.radius, p);
        }
        if (q.radius > rim) {
            outside.add(x, y, q.radius - rim, p);
        }
    });
    EXPECT_EQ(inside.off, 0) << inside << " inside radius " << inner;
    EXPECT_EQ(outside.off, 0) << outside << " beyond the rim at radius " << rim;
    EXPECT_GT(ink, 5000) << "hardly anything was drawn";
}

// What the solid pixels of one word show.
struct Word {
    long solid = 0;  // solid pixels of the word's colour near its ray
    Tally colour;    // solid pixels near the ray in another colour
    double red_sum = 0.0, blue_sum = 0.0;
    double u_min = 1e9, u_max = -1e9;  // extent across the spoke
    double v_min = 1e9, v_max = -1e9;  // extent along it; v_min is the outer end
    std::vector<Frame> ink;            // every solid pixel of the word's colour
};

Word measure_word(const Image &image, int word)
{
    Word w;
    const double red = expected_red(word);
    const double blue = 255.0 - red;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            if (!is_solid(p)) {
                continue;
            }
            const Polar q = polar(x, y);
            const double off_ray = std::abs(angle_between(q.angle, word_angle(word)));
            const double by = std::max(std::abs(p.r - red), std::abs(p.b - blue));
            // Close to its own ray a word meets no neighbour, so every solid
            // pixel there must be exactly the word's colour.
            if (off_ray < 10.0 && by > colour_tolerance) {
                w.colour.add(x, y, by, p);
            }
            if (off_ray > 30.0 || by > colour_tolerance) {
                continue;
            }
            const Frame f = word_frame(q, word);
            w.solid++;
            w.red_sum += p.r;
            w.blue_sum += p.b;
            w.u_min = std::min(w.u_min, f.u);
            w.u_max = std::max(w.u_max, f.u);
            w.v_min = std::min(w.v_min, f.v);
            w.v_max = std::max(w.v_max, f.v);
            w.ink.push_back(f);
        }
    }
    return w;
}

TEST_F(Picture, EachWordIsASpokeOfItsOwnColour)
{
    for (int word = 0; word < 10; word++) {
        SCOPED_TRACE("word " + std::to_string(word) + " at " +
                     std::to_string(static_cast<int>(word_angle(word))) + " degrees");
        const Word w = measure_word(image_, word);

        // Bold strokes of 36-pixel (27 pt) type leave about 800 solid pixels
        // in a word; a regular weight leaves fewer than 400.
        EXPECT_GT(w.solid, 600) << "too little of the word is solid: not bold type?";
        EXPECT_EQ(w.colour.off, 0)
            << w.colour << " (expected red " << expected_red(word) << ", green 0, blue "
            << 255 - expected_red(word) << ", tolerance " << colour_tolerance << ")";
        if (w.solid == 0) {
            continue;
        }

        // Centred across its ray, within a few pixels: the glyphs' own side
        // bearings are not quite equal.
        EXPECT_NEAR((w.u_min + w.u_max) / 2.0, 0.0, 4.0) << "not centred on its ray";
        // The top of the layout box is on the rim, 150 out; the ink of the
        // capital starts a little below it.
        EXPECT_GT(-w.v_min, 130.0) << "its top is too far from the rim";
        EXPECT_LT(-w.v_min, 150.0) << "its top is beyond the rim";
        EXPECT_GT(-w.v_max, 100.0) << "its foot reaches too close to the centre";
        // Capitals of 36-pixel type stand about 26 pixels tall.
        EXPECT_NEAR(w.v_max - w.v_min, 25.0, 3.0) << "the type is not 27 pt";

        // Upright in its own frame: the outermost ink is the bar of the "T",
        // on the left; a word turned the wrong way round has it elsewhere.
        double top_u_sum = 0.0;
        long top_count = 0;
        for (const Frame &f : w.ink) {
            if (f.v < w.v_min + 3.0) {
                top_u_sum += f.u;
                top_count++;
            }
        }
        EXPECT_LT(top_u_sum / static_cast<double>(top_count), -10.0)
            << "the outermost ink is not on the word's left: the word is not upright";
    }
}

TEST_F(Picture, OppositeWordsSwapRedAndBlue)
{
    for (int word = 0; word < 5; word++) {
        SCOPED_TRACE("words " + std::to_string(word) + " and " + std::to_string(word + 5));
        const Word a = measure_word(image_, word);
        const Word b = measure_word(image_, word + 5);
        ASSERT_GT(a.solid, 0);
        ASSERT_GT(b.solid, 0);
        const auto n = static_cast<double>(a.solid);
        const auto m = static_cast<double>(b.solid);
        EXPECT_NEAR(a.red_sum / n, b.blue_sum / m, colour_tolerance);
        EXPECT_NEAR(a.blue_sum / n, b.red_sum / m, colour_tolerance);
    }
}

TEST_F(Picture, FirstWordStandsAtTheTopAndSixthAtTheBottom)
{
    // Bounding box of all ink near the vertical axis.
    int top = 300;
    int top_left = 300;
    int top_right = -1;
    int bottom = -1;
    int bottom_left = 300;
    int bottom_right = -1;
    each_pixel([&](int x, int y, const Pixel &p, const Polar &q) {
        if (is_white(p)) {
            return;
        }
        if (std::abs(angle_between(q.angle, 0.0)) < 15.0) {
            top = std::min(top, y);
            top_left = std::min(top_left, x);
            top_right = std::max(top_right, x);
        }
        if (std::abs(angle_between(q.angle, 180.0)) < 15.0) {
            bottom = std::max(bottom, y);
            bottom_left = std::min(bottom_left, x);
            bottom_right = std::max(bottom_right, x);
        }
    });
    // Just inside the top edge, and horizontally centred.
    EXPECT_GE(top, 1);
    EXPECT_LE(top, 15);
    EXPECT_NEAR((top_left + top_right + 1) / 2.0, 150.0, 4.0);
    // Upside down: just inside the bottom edge, centred.
    EXPECT_LE(bottom, 298);
    EXPECT_GE(bottom, 284);
    EXPECT_NEAR((bottom_left + bottom_right + 1) / 2.0, 150.0, 4.0);
}

}  // namespace
