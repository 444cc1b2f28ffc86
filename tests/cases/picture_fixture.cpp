/*
 * Runs the program once for the suite, turns whatever it left into a picture or a reason why there
 * is none to judge, and shares the result with each test through static members. Suite setup fills
 * them in order of need: directory, run, model, then the evidence built from picture and model.
 * Each test's setup then stops it if that run gave nothing usable, and its teardown writes the
 * report at most once per suite run.
 */
#include "cases/picture_fixture.h"

#include "harness/font_settings.h"
#include "harness/switches.h"
#include "judging/reference.h"
#include "judging/report.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace spokelet_test {

PictureRun run_for_picture(const Spawn &spawn, const std::string &path)
{
    PictureRun drawn;
    drawn.run = run(spawn);
    // The file is read however the run ended, so a picture left by a failed run can still appear
    // in the report.
    const bool left_file = exists(path);
    if (left_file) {
        drawn.picture = load_png(path);
    }
    std::ostringstream why;
    // The order matters: a run that overran may still carry exit status 0 and a good picture, and
    // would pass for a success if this were not asked first.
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
        std::error_code ignored;
        why << "the picture cannot be read as a PNG: " << drawn.picture.error << " ("
            << std::filesystem::file_size(path, ignored) << " bytes at " << path << ")";
    } else {
        // Adds nothing for a picture of the canvas's size, which leaves the reason empty; a 200 by
        // 300 picture gets a sentence naming both sizes.
        why << size_finding(drawn.picture);
    }
    drawn.unjudgeable = why.str();
    return drawn;
}

Picture::Asked Picture::asked_;
std::unique_ptr<ScratchDir> Picture::dir_;
PictureRun Picture::picture_run_;
WheelModel Picture::model_;
std::unique_ptr<Evidence> Picture::evidence_;
bool Picture::reported_ = false;

void Picture::SetUpTestSuite()
{
    asked_ = {switched_on("SPOKELET_REPORT"), switched_on("SPOKELET_REBASELINE"),
              switched_on("SPOKELET_REFERENCE_REQUIRED")};
    use_font_settings();
    // Must exist before path() is called, since that dereferences it.
    dir_ = std::make_unique<ScratchDir>(output_root() + "/picture");
    Spawn spawn;
    spawn.args = {path()};
    picture_run_ = run_for_picture(spawn, path());
    model_ = model_wheel();
    evidence_ = std::make_unique<Evidence>(picture(), model_,
                                           choose_reference(model_, asked_.reference_required));
    // Statics outlive the suite, so a repeated run in the same process needs this to report again.
    reported_ = false;
    std::cout << "[   FONT   ] " << word_font << " is " << model_.font << "\n";
}

void Picture::TearDownTestSuite()
{
    evidence_.reset();
    dir_.reset();
}

void Picture::SetUp()
{
    // A fatal failure here makes GoogleTest skip the test body but still call TearDown(), so the
    // report is written for an unjudgeable picture too.
    if (!picture_run_.unjudgeable.empty()) {
        FAIL() << picture_run_.unjudgeable;
    }
    ASSERT_GT(model_.words[0].ink.area, 100.0)
        << "Pango set the word in no font with ink (" << model_.font << ")";
}

void Picture::TearDown()
{
    if ((HasFailure() || asked_.report) && !reported_) {
        // Each test process writes a complete report of its own: every
        // check of the picture, whichever test failed.
        reported_ = true;
        dir_->keep();
        const std::string report_path = *dir_ / "report.png";
        const Report report = make_report(*evidence_, picture_run_.unjudgeable);
        save_report(report, report_path);
        if (!report.moved.empty()) {
            std::cout << "[  MOVED   ] " << report.moved << "\n";
        }
        std::cout << "[  REPORT  ] the picture, its model and where they differ:\n"
                  << report_path << "\n";
    }
}

}  // namespace spokelet_test
