/*
 * Runs the program once for the whole suite, loads the PNG it leaves, and models the same wheel
 * for the tests to compare it with. The results sit in static members that every test shares, so
 * SetUpTestSuite has to fill the picture and the model before it builds the evidence from them. A
 * run that yields no usable picture is recorded as text, which SetUp turns into a failure of each
 * test.
 */
#include "picture_fixture.h"

#include "font_settings.h"
#include "reference.h"
#include "report.h"
#include "switches.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace spokelet_test {

// Only the first reason that applies is given, from the run itself down to the image's size. A
// file left by a failed run is still loaded, so it can be shown.
PictureRun run_for_picture(const Spawn &spawn, const std::string &path)
{
    PictureRun d;
    d.run = run(spawn);
    const bool left_file = exists(path);
    if (left_file) {
        d.picture = load_png(path);
    }
    std::ostringstream why;
    if (d.run.status.exited_but_overran()) {
        why << "the run of the program did not end: " << d.run.status;
    } else if (d.run.status != 0) {
        why << "the program did not draw the picture: " << d.run.status;
        if (!d.run.err.empty()) {
            std::string err = d.run.err;
            if (err.back() == '\n') {
                err.pop_back();
            }
            why << "; standard error: " << err;
        }
    } else if (!left_file) {
        why << "the program exited with status 0 but left no file at " << path;
    } else if (!d.picture.error.empty()) {
        std::error_code ignored;
        // With an error_code, file_size does not throw if the file cannot be measured.
        why << "the picture cannot be read as a PNG: " << d.picture.error << " ("
            << std::filesystem::file_size(path, ignored) << " bytes at " << path << ")";
    } else {
        why << size_finding(d.picture);
    }
    d.unjudgeable = why.str();
    return d;
}

std::unique_ptr<ScratchDir> Picture::dir_;
PictureRun Picture::picture_run_;
// An alias, not a copy: assigning picture_run_ changes what image_ shows.
const Image &Picture::image_ = Picture::picture_run_.picture;
WheelModel Picture::model_;
std::unique_ptr<Evidence> Picture::evidence_;
bool Picture::reported_ = false;

void Picture::SetUpTestSuite()
{
    use_font_settings();
    dir_ = std::make_unique<ScratchDir>(output_root() + "/picture");
    Spawn spawn;
    spawn.args = {path()};
    picture_run_ = run_for_picture(spawn, path());
    model_ = model_wheel();
    evidence_ = std::make_unique<Evidence>(image_, model_, choose_reference(model_.fingerprint));
    reported_ = false;
    std::cout << "[   FONT   ] Sans Bold 27 is " << model_.font << "\n";
}

void Picture::TearDownTestSuite()
{
    evidence_.reset();
    dir_.reset();
}

void Picture::SetUp()
{
    // A fatal failure here skips the test's body, but TearDown still runs and can write the
    // report.
    if (!picture_run_.unjudgeable.empty()) {
        FAIL() << picture_run_.unjudgeable;
    }
    // Without a font no glyphs are drawn, so the area stays 0.
    ASSERT_GT(model_.spokes[0].ink.area, 100.0)
        << "Pango set the word in no font with ink (" << model_.font << ")";
}

void Picture::TearDown()
{
    if ((HasFailure() || switched_on("SPOKELET_REPORT")) && !reported_) {
        // Each test process writes a complete report of its own: every
        // check of the picture, whichever test failed.
        reported_ = true;
        dir_->keep();
        const std::string report_path = *dir_ / "report.png";
        save_report(make_report(*evidence_, picture_run_.unjudgeable), report_path);
        std::cout << "[  REPORT  ] the picture, its model and where they differ:\n"
                  << report_path << "\n";
    }
}

}  // namespace spokelet_test
