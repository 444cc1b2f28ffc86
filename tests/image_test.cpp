// The picture itself, judged pixel by pixel.  Like cairo's own test suite,
// each check reports how many pixels are off and by how much at worst,
// against a stated tolerance.  When a check fails, the image judged stays
// in the build tree beside a report that shows it, the model and where the
// two differ (report.h); SPOKELET_REPORT=1 asks for that report when every
// check passes too.
//
// What the picture must show depends on the font that stands behind
// "Sans" on this machine, so every spoke is judged against the wheel's
// model (wheel_model.h): where its ink lies and reaches, how much ink there
// is, how it is spread and slanted.  The tolerances are the same whatever
// the font.

#include "judge.h"
#include "report.h"
#include "support.h"
#include "wheel_model.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

using namespace spokelet_test;

namespace {

// Writes the report of a picture beside it and says where both are.
void write_report(const ScratchDir &dir, const std::string &picture, const Report &report,
                  const WheelModel &model)
{
    std::cout << "[   KEPT   ] " << (exists(picture) ? "image judged: " : "no image at ") << picture
              << "\n";
    const std::string report_path = dir / "report.png";
    save_report(report, model, report_path);
    std::cout << "[  REPORT  ] the picture, its model and where they differ:\n"
              << report_path << "\n";
}

std::string reference_path()
{
    return std::string(SPOKELET_REFERENCES) + "/" + rendering_stack() + ".png";
}

class Picture : public ::testing::Test {
protected:
    // Every test process draws its own picture, so tests may run in
    // parallel.
    static void SetUpTestSuite()
    {
        use_font_settings();
        dir_ = std::make_unique<ScratchDir>(output_root() + "/picture");
        Spawn spawn;
        spawn.args = {path()};
        drawing_ = draw(spawn, path());
        model_ = model_wheel();
        std::cout << "[   FONT   ] Sans Bold 27 is " << model_.font << "\n";
    }

    static void TearDownTestSuite() { dir_.reset(); }

    static std::string path() { return *dir_ / "wheel.png"; }

    void SetUp() override
    {
        // A picture that cannot be judged fails every test, saying why.
        if (!drawing_.unjudgeable.empty()) {
            FAIL() << drawing_.unjudgeable;
        }
        ASSERT_GT(model_.spokes[0].ink.area, 100.0)
            << "Pango set the word in no font with ink (" << model_.font << ")";
    }

    void TearDown() override
    {
        const char *asked = g_getenv("SPOKELET_REPORT");
        const bool requested = asked != nullptr && std::string(asked) == "1";
        if ((HasFailure() || requested) && !reported_) {
            // Each test process writes a complete report of its own: every
            // check of the picture, whichever test failed.
            reported_ = true;
            dir_->keep();
            write_report(*dir_, path(),
                         make_report(image_, model_, rendering_stack(), reference_path(),
                                     drawing_.unjudgeable),
                         model_);
        }
    }

    static std::unique_ptr<ScratchDir> dir_;
    static Drawing drawing_;
    static const Image &image_;
    static WheelModel model_;
    static bool reported_;
};

std::unique_ptr<ScratchDir> Picture::dir_;
Drawing Picture::drawing_;
const Image &Picture::image_ = Picture::drawing_.picture;
WheelModel Picture::model_;
bool Picture::reported_ = false;

TEST_F(Picture, IsFullyOpaque)
{
    const Tally translucent = translucent_pixels(image_);
    EXPECT_EQ(translucent.off, 0) << translucent;
}

TEST_F(Picture, HoldsOnlyWhiteAndRedBlueShades)
{
    const Tally stray = off_palette_pixels(image_, model_picture(model_));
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
    for (const std::string &failure : opposite_word_failures(analyse(image_, model_))) {
        ADD_FAILURE() << failure;
    }
}

TEST_F(Picture, MatchesTheReferenceImageOfItsRenderingStack)
{
    // The picture as it was looked at and kept for this face, these
    // libraries and these font options.  This shows what no measure above
    // does: the very glyphs of the very word.
    const std::string stack = rendering_stack();
    std::cout << "[  STACK   ] " << stack << "\n";
    const std::string reference = reference_path();
    const char *rebaseline = g_getenv("SPOKELET_REBASELINE");
    if (rebaseline != nullptr && *rebaseline != '\0') {
        save_png(image_, reference);
        GTEST_SKIP() << "wrote the picture as the reference for " << stack << ": " << reference
                     << "; look at it before committing it";
    }
    if (!exists(reference)) {
        std::string known;
        for (const std::string &name : entries(SPOKELET_REFERENCES)) {
            known += "\n  " + name;
        }
        GTEST_SKIP() << "no reference image for this rendering stack, " << stack
                     << "; references exist for:" << known;
    }
    std::cout << "[ REFERENCE] " << reference << "\n";
    const Image expected = load_png(reference);
    ASSERT_EQ(expected.error, "") << reference;
    ASSERT_EQ(expected.width, image_.width);
    ASSERT_EQ(expected.height, image_.height);

    const Comparison c = compare(image_, expected);
    EXPECT_LE(c.off.off, reference_pixels_allowed)
        << c.off << " (per-pixel tolerance " << reference_pixel_tolerance << ", reference "
        << reference << ")";
    if (HasFailure()) {
        const std::string diff_path = *dir_ / "difference.png";
        save_png(c.difference, diff_path);
        std::cout << "[   KEPT   ] difference: " << diff_path << "\n";
    }
}

// A failed test's report, shown faults made in memory from the program's
// own picture: it must mark exactly the spokes that the fault breaks and
// put the ink that differs where the fault put it.

// A fault made from a picture that already fails shows nothing of the
// report.
::testing::AssertionResult own_picture_passes(const Image &image, const WheelModel &model)
{
    const Report r = make_report(image, model, rendering_stack(), "");
    if (r.failed_spokes().empty() && r.picture_failures.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the program's own picture fails the checks";
}

TEST_F(Picture, ReportOfAWheelShiftedByAPixelMarksEverySpokeWhereItMoved)
{
    ASSERT_TRUE(own_picture_passes(image_, model_));

    // One pixel to the right; the left column comes in white.
    Image shifted = image_;
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 0; x < canvas_size; x++) {
            shifted.at(x, y) = x == 0 ? Pixel{255, 255, 255, 255} : image_.at(x - 1, y);
        }
    }
    const Report r = make_report(shifted, model_, rendering_stack(), "");
    std::vector<std::size_t> all(word_count);
    for (std::size_t word = 0; word < word_count; word++) {
        all[word] = word;
    }
    EXPECT_EQ(r.failed_spokes(), all);

    // Ink the picture has and the model lacks came in from the left
    // neighbour; ink the model has and the picture lacks went out to the
    // right.
    long gained = 0;
    long lost = 0;
    long misplaced = 0;
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 1; x < canvas_size; x++) {
            const double excess = r.excess_at(x, y);
            const double moved_in =
                ink_coverage(image_.at(x - 1, y)) - ink_coverage(image_.at(x, y));
            if (excess > 0.5) {
                gained++;
                misplaced += moved_in < 0.25 ? 1 : 0;
            } else if (excess < -0.5) {
                lost++;
                misplaced += moved_in > -0.25 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(gained, 100);
    EXPECT_GT(lost, 100);
    EXPECT_EQ(misplaced, 0) << "pixels the overlay marks where the shift changed nothing";

    const std::string path = *dir_ / "shifted-report.png";
    save_report(r, model_, path);
    const Image written = load_png(path);
    EXPECT_EQ(written.error, "");
    EXPECT_GE(written.width, 3 * report_zoom * canvas_size) << "three panels side by side";
}

TEST_F(Picture, ReportOfOneSpokeRecolouredMarksThatSpokeAlone)
{
    ASSERT_TRUE(own_picture_passes(image_, model_));

    // Word 3's own ink, wherever no other word's reaches, in the colour of
    // the word opposite, with the coverage it had.
    const std::size_t word = 3;
    const double red = expected_red(word + 5);
    Image recoloured = image_;
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 0; x < canvas_size; x++) {
            bool others = false;
            for (std::size_t other = 0; other < word_count; other++) {
                others = others || (other != word && near_ink(model_.spokes.at(other), x, y));
            }
            if (others || model_.spokes.at(word).at(x, y) <= 0.0) {
                continue;
            }
            Pixel &p = recoloured.at(x, y);
            const double c = ink_coverage(p);
            p.r = static_cast<int>(std::lround(255.0 * ((1.0 - c) + (c * red))));
            p.b = static_cast<int>(std::lround(255.0 * ((1.0 - c) + (c * (1.0 - red)))));
        }
    }
    const Report r = make_report(recoloured, model_, rendering_stack(), "");
    EXPECT_EQ(r.failed_spokes(), std::vector<std::size_t>{word});
    ASSERT_FALSE(r.spoke_failures.at(word).empty());
    EXPECT_EQ(r.spoke_failures.at(word).front().rfind("colour:", 0), 0U)
        << r.spoke_failures.at(word).front();

    // Only the colour changed, so the overlay sees the same ink as in the
    // program's own picture.
    const Report as_drawn = make_report(image_, model_, rendering_stack(), "");
    EXPECT_EQ(r.excess, as_drawn.excess);
}

}  // namespace
