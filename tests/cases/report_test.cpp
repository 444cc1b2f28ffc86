// The report of a failed picture test (report.h), shown faults made in
// memory from the program's own picture, and pictures that a broken
// program may leave which cannot be judged at all: each must say what is
// wrong and show where.

#include "cases/picture_fixture.h"
#include "harness/files.h"
#include "harness/font_settings.h"
#include "harness/image.h"
#include "harness/run.h"
#include "judging/judge.h"
#include "judging/reference.h"
#include "judging/report.h"
#include "judging/wheel_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace spokelet_test;

namespace {

// A failed test's report, shown faults made in memory from the program's
// own picture: it must mark exactly the words that the fault breaks and
// put the ink that differs where the fault put it.

// The faults are judged against the model alone (no_reference()).

// A fault made from a picture that already fails shows nothing of the
// report.
::testing::AssertionResult own_picture_passes(const Image &image, const WheelModel &model)
{
    const Evidence evidence(image, model, no_reference());
    const Report r = make_report(evidence);
    if (r.failed_words().empty() && r.picture_failures.empty() && r.moved.empty()) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the program's own picture fails the judgements, so no fault made from it can show "
               "the report; it fails:";
    for (const JudgementOutcome &judgement : r.judgements) {
        if (judgement.outcome == "failed") {
            failure << " Picture." << judgement.name;
        }
    }
    return failure;
}

// What the report says a judgement made of the picture.
std::string outcome(const Report &r, const std::string &judgement)
{
    const auto found =
        std::find_if(r.judgements.begin(), r.judgements.end(),
                     [&judgement](const JudgementOutcome &c) { return c.name == judgement; });
    return found == r.judgements.end() ? "not in the report" : found->outcome;
}

// The report's tests use the program's picture as the picture tests do,
// in a suite of their own.
class FailureReport : public Picture {};

TEST_F(FailureReport, OfAWheelShiftedByAPixelMarksEverySpokeWhereItMoved)
{
    ASSERT_TRUE(own_picture_passes(picture(), model()));

    // One pixel to the right; the left column comes in white.
    Image shifted = picture();
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 0; x < canvas_size; x++) {
            shifted.at(x, y) = x == 0 ? Pixel{255, 255, 255, 255} : picture().at(x - 1, y);
        }
    }
    const Evidence evidence(shifted, model(), no_reference());
    const Report r = make_report(evidence);
    // It names every judgement, in the list's order, with what it made of the
    // picture: the shift keeps the picture opaque, and moves every word.
    // Without a reference, a judgement by what the tree keeps is
    // skipped.
    ASSERT_EQ(r.judgements.size(), judgements().size());
    for (std::size_t i = 0; i < r.judgements.size(); i++) {
        const Judgement &judgement = judgements()[i];
        EXPECT_EQ(r.judgements[i].name, judgement.name);
        if (judgement.by_reference) {
            EXPECT_EQ(r.judgements[i].outcome.rfind("skipped: ", 0), 0U) << judgement.name;
        }
    }
    // Every word's measures agree on what moved, and the findings say it
    // first.
    EXPECT_EQ(r.moved, "the wheel's centre 1 pixel right of the canvas's");
    EXPECT_EQ(outcome(r, "IsFullyOpaque"), "passed");
    EXPECT_EQ(outcome(r, "MatchesTheModelPixelByPixel"), "failed");
    EXPECT_EQ(outcome(r, "EachSpokeIsTheWordInItsOwnColourAndPlace"), "failed");
    std::vector<std::size_t> all(word_count);
    for (std::size_t word = 0; word < word_count; word++) {
        all[word] = word;
    }
    EXPECT_EQ(r.failed_words(), all);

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
                ink_coverage(picture().at(x - 1, y)) - ink_coverage(picture().at(x, y));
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

    // Pixel by pixel, every word's ink is off, and so is the ink that
    // moved to where no word's belongs.
    for (std::size_t word = 0; word < word_count; word++) {
        EXPECT_GT(r.evidence.model_comparison.word_off.at(word), 0) << "word " << word;
    }
    EXPECT_GT(r.evidence.model_comparison.stray_off, 0);

    const std::string path = dir() / "shifted-report.png";
    save_report(r, path);
    const Image written = load_png(path);
    EXPECT_EQ(written.error, "");
    EXPECT_GE(written.width, 3 * report_zoom * canvas_size) << "three panels side by side";
}

TEST_F(FailureReport, OfOneSpokeRecolouredMarksThatSpokeAlone)
{
    ASSERT_TRUE(own_picture_passes(picture(), model()));

    // Word 3's own ink, wherever no other word's reaches, in the colour of
    // the word opposite, with the coverage it had.
    const std::size_t word = 3;
    const double red = expected_red(word + 5);
    Image recoloured = picture();
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 0; x < canvas_size; x++) {
            bool others = false;
            for (std::size_t other = 0; other < word_count; other++) {
                others = others || (other != word && near_ink(model().words.at(other), x, y));
            }
            if (others || model().words.at(word).at(x, y) <= 0.0) {
                continue;
            }
            Pixel &p = recoloured.at(x, y);
            const double c = ink_coverage(p);
            p.r = static_cast<int>(std::lround(255.0 * ((1.0 - c) + (c * red))));
            p.b = static_cast<int>(std::lround(255.0 * ((1.0 - c) + (c * (1.0 - red)))));
        }
    }
    const Evidence evidence(recoloured, model(), no_reference());
    const Report r = make_report(evidence);
    EXPECT_EQ(r.failed_words(), std::vector<std::size_t>{word});
    EXPECT_EQ(r.moved, "") << "the words disagree on what moved";
    ASSERT_FALSE(r.word_failures.at(word).empty());
    EXPECT_EQ(r.word_failures.at(word).front().rfind("colour:", 0), 0U)
        << r.word_failures.at(word).front();

    // Only the colour changed, so the overlay sees the same ink as in the
    // program's own picture.
    const Evidence drawn(picture(), model(), no_reference());
    const Report as_drawn = make_report(drawn);
    EXPECT_EQ(r.excess, as_drawn.excess);

    // Pixel by pixel, the pixels off are that word's alone.
    for (std::size_t other = 0; other < word_count; other++) {
        if (other == word) {
            EXPECT_GT(r.evidence.model_comparison.word_off.at(other), 100);
        } else {
            EXPECT_EQ(r.evidence.model_comparison.word_off.at(other), 0) << "word " << other;
        }
    }
    EXPECT_EQ(r.evidence.model_comparison.stray_off, 0);
}

TEST_F(FailureReport, OfRedAndBlueSwappedSaysSoFirst)
{
    ASSERT_TRUE(own_picture_passes(picture(), model()));

    Image swapped = picture();
    for (Pixel &p : swapped.pixels) {
        std::swap(p.r, p.b);
    }
    const Evidence evidence(swapped, model(), no_reference());
    const Report r = make_report(evidence);
    EXPECT_EQ(r.moved, "red and blue swapped");
    EXPECT_EQ(outcome(r, "EachSpokeIsTheWordInItsOwnColourAndPlace"), "failed");
    const std::string path = dir() / "swapped-report.png";
    save_report(r, path);
    EXPECT_EQ(load_png(path).error, "");
}

// What a broken program may leave where the picture belongs, each judged
// as the picture tests judge the program's own, and each a report.
TEST(UnjudgeablePicture, FailsSayingWhyAndIsStillReported)
{
    use_font_settings();
    const WheelModel model = model_wheel();
    ScratchDir dir(output_root() + "/unjudgeable");
    const std::string path = dir / "wheel.png";
    // A run whose child holds the streams waits out its deadline: time
    // enough for the stand-in to start and draw on a loaded machine.
    const int lingering_seconds = 3;
    struct Case {
        const char *what = "";
        std::vector<std::string> args;
        std::string reason;  // how the reason starts
        int width = 0;       // of the picture left, if any
        int height = 0;
    };
    const std::vector<Case> cases = {
        {"the save failure",
         {"fail", path},
         "the program did not draw the picture: exit status 1; standard error: "
         "Could not save png to '" +
             path + "'",
         0,
         0},
        {"an abort",
         {"abort"},
         "the program did not draw the picture: killed by signal 6, Aborted",
         0,
         0},
        {"no file",
         {"nothing", path},
         "the program exited with status 0 but left no file at " + path,
         0,
         0},
        {"zero bytes", {"empty", path}, "the picture cannot be read as a PNG: ", 0, 0},
        {"a few bytes of text", {"text", path}, "the picture cannot be read as a PNG: ", 0, 0},
        {"200 x 300",
         {"png", "200", "300", path},
         "the picture is 200 \u00d7 300 pixels, not 300 \u00d7 300",
         200,
         300},
        {"301 x 300",
         {"png", "301", "300", path},
         "the picture is 301 \u00d7 300 pixels, not 300 \u00d7 300",
         301,
         300},
        {"300 x 200",
         {"png", "300", "200", path},
         "the picture is 300 \u00d7 200 pixels, not 300 \u00d7 300",
         300,
         200},
        {"600 x 600",
         {"png", "600", "600", path},
         "the picture is 600 \u00d7 600 pixels, not 300 \u00d7 300",
         600,
         600},
        {"a picture, and a child still holding the streams",
         {"linger", dir / "child", "png", "300", "300", path},
         "the run of the program did not end: exit status 0, but what it started still held "
         "its streams after " +
             std::to_string(scaled_seconds(lingering_seconds)) + " s, and was killed",
         300,
         300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        Spawn spawn = stand_in(c.args);
        if (c.args.front() == "linger") {
            spawn.deadline_seconds = lingering_seconds;
        }
        const PictureRun left = run_for_picture(spawn, path);
        EXPECT_EQ(left.unjudgeable.rfind(c.reason, 0), 0U) << left.unjudgeable;
        if (c.args.front() == "empty" || c.args.front() == "text") {
            const std::string bytes = std::to_string(read_file(path).size()) + " bytes at " + path;
            EXPECT_NE(left.unjudgeable.find(bytes), std::string::npos) << left.unjudgeable;
        }
        EXPECT_EQ(left.picture.width, c.width);
        EXPECT_EQ(left.picture.height, c.height);

        // What the measures make of such pictures is Measures.*'s to say.

        // The report names the same reason first, shows the picture where
        // there is one and the model, and overlays the two only where the
        // picture is of the canvas's size.
        const Evidence evidence(left.picture, model, no_reference());
        const Report r = make_report(evidence, left.unjudgeable);
        // Every judgement is named; none is run on a picture of another size,
        // nor where there is no picture, and each says why: the size, or
        // what became of the run.
        ASSERT_EQ(r.judgements.size(), judgements().size());
        const bool canvas_sized = c.width == canvas_size && c.height == canvas_size;
        for (const JudgementOutcome &judgement : r.judgements) {
            EXPECT_EQ(judgement.outcome.rfind("not run: ", 0) == 0, !canvas_sized)
                << judgement.name;
            if (c.width == 0) {
                EXPECT_EQ(judgement.outcome, "not run: " + left.unjudgeable) << judgement.name;
            } else if (!canvas_sized) {
                EXPECT_EQ(judgement.outcome, "not run: " + c.reason) << judgement.name;
            }
        }
        ASSERT_FALSE(r.picture_failures.empty());
        EXPECT_EQ(r.picture_failures.front(), left.unjudgeable);
        EXPECT_EQ(r.overlaid(), c.width == canvas_size && c.height == canvas_size);
        EXPECT_FALSE(r.compared());
        const std::string report_path = dir / "report.png";
        save_report(r, report_path);
        const Image written = load_png(report_path);
        EXPECT_EQ(written.error, "");
        EXPECT_GE(written.width, 2 * report_zoom * canvas_size) << "the picture and the model";
    }
}

}  // namespace
