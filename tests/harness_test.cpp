// The suite's own footing, shown with a stand-in for a broken program: a
// run that hangs is killed at its deadline and leaves nothing running; a
// run that dies says of which signal; and whatever a run leaves where the
// picture belongs, the picture tests fail saying why, without reading
// outside any image, and the report is still written.

#include "judge.h"
#include "report.h"
#include "support.h"
#include "wheel_model.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#ifdef G_OS_UNIX
#include <sys/types.h>
#endif

using namespace spokelet_test;

namespace {

Spawn stand_in(const std::vector<std::string> &args)
{
    Spawn spawn;
    spawn.exe = SPOKELET_STAND_IN;
    spawn.args = args;
    return spawn;
}

TEST(Run, SaysHowAProgramEnded)
{
    ScratchDir dir(output_root() + "/run");
    struct Case {
        std::vector<std::string> args;
        int deadline_seconds = run_deadline_seconds;
        const char *ended = "";
    };
    const std::vector<Case> cases = {
        {{"fail", "x.png"}, run_deadline_seconds, "exit status 1"},
        {{"abort"}, run_deadline_seconds, "killed by signal 6, Aborted"},
        {{"sleep", dir / "pid"}, 1, "still running after 1 s, and killed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        Spawn spawn = stand_in(c.args);
        spawn.deadline_seconds = c.deadline_seconds;
        const Outcome r = run(spawn);
        EXPECT_EQ(::testing::PrintToString(r.status), c.ended);
        EXPECT_NE(r.status, 0);
    }
}

TEST(Run, KeepsWhatAHungProgramSaidAndLeavesNothingRunning)
{
    ScratchDir dir(output_root() + "/run");
    // Time enough to start and say so on a loaded machine.
    Spawn spawn = stand_in({"sleep", dir / "pid"});
    spawn.deadline_seconds = 3;
    const Outcome r = run(spawn);
    EXPECT_EQ(r.status.overran, 3);
    EXPECT_EQ(r.out, "started\n");
#ifdef G_OS_UNIX
    EXPECT_EQ(r.status.signal, SIGKILL);
    const auto pid = static_cast<pid_t>(std::stol(read_file(dir / "pid")));
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1) << "process " << pid << " is still there";
    EXPECT_EQ(errno, ESRCH);
#endif
}

// What a broken program may leave where the picture belongs, each judged
// as the picture tests judge the program's own, and each a report.
TEST(UnjudgeablePicture, FailsSayingWhyAndIsStillReported)
{
    use_font_settings();
    const WheelModel model = model_wheel();
    ScratchDir dir(output_root() + "/unjudgeable");
    const std::string path = dir / "wheel.png";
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
    };
    Image white;
    white.width = canvas_size;
    white.height = canvas_size;
    white.pixels.assign(static_cast<std::size_t>(canvas_size) * canvas_size, {255, 255, 255, 255});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        const Drawing d = draw(stand_in(c.args), path);
        EXPECT_EQ(d.unjudgeable.rfind(c.reason, 0), 0U) << d.unjudgeable;
        if (c.args.front() == "empty" || c.args.front() == "text") {
            const std::string bytes = std::to_string(read_file(path).size()) + " bytes at " + path;
            EXPECT_NE(d.unjudgeable.find(bytes), std::string::npos) << d.unjudgeable;
        }
        EXPECT_EQ(d.picture.width, c.width);
        EXPECT_EQ(d.picture.height, c.height);

        // Every check takes a picture of any size; a wrong size shows as
        // pixels that one picture has and the other lacks.
        EXPECT_EQ(translucent_pixels(d.picture).off, 0);
        EXPECT_EQ(off_palette_pixels(d.picture, model_picture(model)).off, 0);
        const Analysis a = analyse(d.picture, model);
        EXPECT_EQ(a.stray.off + a.crowded.off, 0);
        const long overlap =
            static_cast<long>(std::min(c.width, canvas_size)) * std::min(c.height, canvas_size);
        EXPECT_EQ(compare(d.picture, white).off.off,
                  (static_cast<long>(c.width) * c.height) +
                      (static_cast<long>(canvas_size) * canvas_size) - (2 * overlap));

        // The report names the same reason first, shows the picture where
        // there is one and the model, and overlays nothing.
        const Report r = make_report(d.picture, model, rendering_stack(), "", d.unjudgeable);
        ASSERT_FALSE(r.picture_failures.empty());
        EXPECT_EQ(r.picture_failures.front(), d.unjudgeable);
        EXPECT_FALSE(r.overlaid());
        EXPECT_FALSE(r.compared());
        const std::string report_path = dir / "report.png";
        save_report(r, model, report_path);
        const Image written = load_png(report_path);
        EXPECT_EQ(written.error, "");
        EXPECT_GE(written.width, 2 * report_zoom * canvas_size) << "the picture and the model";
    }
}

}  // namespace
