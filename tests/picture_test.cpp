// The picture itself, judged pixel by pixel.  Like cairo's own test suite,
// each check reports how many pixels are off and by how much at worst,
// against a stated tolerance.  When a check fails, the image judged stays
// in the build tree beside a report that shows it, the model and where the
// two differ (picture_fixture.h).
//
// What the picture must show depends on the font that stands behind
// "Sans" on this machine, so every spoke is judged against the wheel's
// model (wheel_model.h): where its ink lies and reaches, how much ink there
// is, how it is spread and slanted.  The tolerances are the same whatever
// the font.

#include "files.h"
#include "image.h"
#include "judge.h"
#include "picture_fixture.h"
#include "reference.h"
#include "wheel_model.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace spokelet_test;

namespace {

TEST_F(Picture, IsFullyOpaque)
{
    const Tally translucent = translucent_pixels(image_);
    EXPECT_EQ(translucent.off, 0) << translucent_finding(translucent);
}

TEST_F(Picture, HoldsOnlyWhiteAndRedBlueShades)
{
    const Tally off_palette = off_palette_pixels(image_, model_);
    EXPECT_EQ(off_palette.off, 0) << off_palette_finding(off_palette);
}

TEST_F(Picture, MatchesTheModelPixelByPixel)
{
    // The model draws every glyph where the wheel's geometry puts it, as
    // the rasteriser draws it here, in its word's colour, so the picture
    // matches it to the rounding where words meet, on any stack, with a
    // reference or none.
    const ModelComparison c = compare_with_model(image_, model_);
    EXPECT_EQ(c.off.off, 0) << model_finding(c);
    // How close the picture came to the model, for the record.
    for (std::size_t words = 0; words <= word_count; words++) {
        const double worst = c.worst_by_words.at(words);
        if (worst >= 0.0) {
            const int n = static_cast<int>(words);
            std::cout << "[ MEASURED ] pixels that " << n << " words' ink reaches: worst " << worst
                      << " levels from the model (tolerance " << model_pixel_tolerance(n) << ")\n";
        }
    }
    if (HasFailure()) {
        save_png(c.difference, *dir_ / "model-difference.png");
    }
}

TEST_F(Picture, InkLiesOnlyWhereTheWordsGlyphsBelong)
{
    // Outside the ten words' glyphs, as the model places them, the canvas
    // is white: the middle, the corners, between the spokes and beyond
    // each word's top.
    const Analysis a = analyse(image_, model_);
    EXPECT_EQ(a.stray.off, 0) << stray_finding(a.stray);
    EXPECT_EQ(a.crowded.off, 0) << crowded_finding(a.crowded);
}

TEST_F(Picture, EachSpokeIsTheWordInItsOwnColourAndPlace)
{
    const Analysis a = analyse(image_, model_);
    std::vector<std::pair<std::string, double>> worst;
    for (std::size_t word = 0; word < word_count; word++) {
        SCOPED_TRACE("word " + std::to_string(word) + " at " +
                     std::to_string(static_cast<int>(word_angle(word))) + " degrees");
        const Spoke &s = a.spokes.at(word);
        EXPECT_EQ(s.colour.off, 0) << colour_finding(s.colour, word);
        ASSERT_GT(s.ink.area, 0.0) << no_ink_finding;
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
    const std::string reference = reference_path(stack);
    const char *rebaseline = g_getenv("SPOKELET_REBASELINE");
    if (rebaseline != nullptr && *rebaseline != '\0') {
        save_png(image_, reference);
        GTEST_SKIP() << "wrote the picture as the reference for " << stack << ": " << reference
                     << "; look at it before committing it";
    }
    if (!exists(reference)) {
        std::string known;
        for (const std::string &name : references()) {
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
        << reference_finding(c) << ", compared with " << reference;
    if (HasFailure()) {
        save_png(c.difference, *dir_ / "difference.png");
    }
}

}  // namespace
