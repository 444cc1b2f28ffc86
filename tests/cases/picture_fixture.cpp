/*
 * Draws the wheel by one run of the program and holds the result for a whole suite of tests.
 * SetUpTestSuite() fills the shared object drawn with the folder, the run, the model and the
 * evidence made from them, and the accessors hand these out until TearDownTestSuite() empties the
 * pointers. SetUp() turns a picture that cannot be judged into a failure of each test, and
 * TearDown() writes at most one report for the suite.
 */
#include "cases/picture_fixture.h"

#include "harness/font_settings.h"
#include "harness/switches.h"
#include "judging/reference.h"
#include "judging/report.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace spokelet_test {

PictureRun run_for_picture(const Spawn &spawn, const std::string &path)
{
    PictureRun drawn;
    drawn.run = run(spawn);
    // Looked for whatever the exit status, so that a picture left by a failed run is loaded too.
    const bool left_file = exists(path);
    if (left_file) {
        drawn.picture = load_png(path);
    }
    std::ostringstream why;
    // The first cause that fits is the one told: a run that exits with 1 and leaves no file is
    // reported by its status, not by the lack of a file.
    if (drawn.run.status.exited_but_overran()) {
        why << "the run of the program did not end: " << drawn.run.status;
    } else if (drawn.run.status != 0) {
        why << "the program did not draw the picture: " << drawn.run.status;
        if (!drawn.run.err.empty()) {
            std::string err = drawn.run.err;
            if (err.back() == '\n') {
                err.pop_back();
            }
            why << "; standard error: " << err;
        }
    } else if (!left_file) {
        why << "the program exited with status 0 but left no file at " << path;
    } else if (!drawn.picture.error.empty()) {
        // With an error code, file_size() does not throw if the file cannot be measured.
        std::error_code ignored;
        why << "the picture cannot be read as a PNG: " << drawn.picture.error << " ("
            << std::filesystem::file_size(path, ignored) << " bytes at " << path << ")";
    } else {
        why << size_finding(drawn.picture);
    }
    drawn.unjudgeable = why.str();
    return drawn;
}

namespace {

// What one test process draws and judges, once for all its picture tests.
struct Drawn {
    // The suite's switches, read once for the test process.
    bool report = false;              // SPOKELET_REPORT
    bool rebaseline = false;          // SPOKELET_REBASELINE
    bool reference_required = false;  // SPOKELET_REFERENCE_REQUIRED
    std::unique_ptr<ScratchDir> dir;
    PictureRun run;
    WheelModel model;
    std::unique_ptr<Evidence> evidence;
    // Set by the first test that reports, so three failing tests still write one report.
    bool reported = false;
};
Drawn drawn;

}  // namespace

const ScratchDir &Picture::dir()
{
    return *drawn.dir;
}
const Image &Picture::picture()
{
    return drawn.run.picture;
}
const WheelModel &Picture::model()
{
    return drawn.model;
}
const Evidence &Picture::evidence()
{
    return *drawn.evidence;
}
bool Picture::rebaseline_asked()
{
    return drawn.rebaseline;
}

// The order matters: path() reads the folder, so that is made before the run, and the evidence
// takes the picture and the model, so it comes after both.
void Picture::SetUpTestSuite()
{
    drawn.report = switched_on("SPOKELET_REPORT");
    drawn.rebaseline = switched_on("SPOKELET_REBASELINE");
    drawn.reference_required = switched_on("SPOKELET_REFERENCE_REQUIRED");
    use_font_settings();
    drawn.dir = std::make_unique<ScratchDir>(output_root() + "/picture");
    Spawn spawn;
    spawn.args = {path()};
    drawn.run = run_for_picture(spawn, path());
    drawn.model = model_wheel();
    // Built even for a picture that cannot be judged, since TearDown() reads it for the report of
    // that failure.
    drawn.evidence = std::make_unique<Evidence>(
        picture(), drawn.model, choose_reference(drawn.model, drawn.reference_required));
    // drawn outlives the suite, so a suite set up again in the same process, as with
    // --gtest_repeat, can report anew.
    drawn.reported = false;
    std::cout << "[   FONT   ] " << word_font << " is " << drawn.model.font << "\n";
}

void Picture::TearDownTestSuite()
{
    drawn.evidence.reset();
    drawn.dir.reset();
}

void Picture::SetUp()
{
    if (!drawn.run.unjudgeable.empty()) {
        // A fatal failure here makes GoogleTest skip the test's body but still call TearDown(),
        // which writes the report.
        FAIL() << drawn.run.unjudgeable;
    }
    ASSERT_GT(drawn.model.words[0].ink.area, 100.0)
        << "Pango set the word in no font with ink (" << drawn.model.font << ")";
}

void Picture::TearDown()
{
    // A passing test gets here only with the report switched on, and then the first test to end
    // writes it.
    if ((HasFailure() || drawn.report) && !drawn.reported) {
        // Each test process writes a complete report of its own: every
        // judgement of the picture, whichever test failed.
        drawn.reported = true;
        // Must come before TearDownTestSuite() destroys the folder object.
        drawn.dir->keep();
        const std::string report_path = *drawn.dir / "report.png";
        const Report report = make_report(*drawn.evidence, drawn.run.unjudgeable);
        save_report(report, report_path);
        if (!report.moved.empty()) {
            std::cout << "[  MOVED   ] " << report.moved << "\n";
        }
        std::cout << "[  REPORT  ] the picture, its model and where they differ:\n"
                  << report_path << "\n";
    }
}

}  // namespace spokelet_test
