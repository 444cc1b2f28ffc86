#include "picture_fixture.h"

#include "font_settings.h"
#include "reference.h"
#include "report.h"
#include "switches.h"

#include <iostream>

namespace spokelet_test {

std::unique_ptr<ScratchDir> Picture::dir_;
PictureRun Picture::picture_run_;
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
    if (!picture_run_.unjudgeable.empty()) {
        FAIL() << picture_run_.unjudgeable;
    }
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
        save_report(make_report(image_, model_, evidence_->reference, picture_run_.unjudgeable),
                    model_, report_path);
        std::cout << "[  REPORT  ] the picture, its model and where they differ:\n"
                  << report_path << "\n";
    }
}

}  // namespace spokelet_test
