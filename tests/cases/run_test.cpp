// The suite's own footing, shown with a stand-in for a broken program: a
// run that hangs, or that leaves something holding its streams, is killed
// at its deadline and leaves nothing running; a run that dies says of
// which signal.

#include "harness/files.h"
#include "harness/run.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

using namespace spokelet_test;

namespace {

TEST(Run, SaysHowAProgramEnded)
{
    ScratchDir dir(output_root() + "/run");
    struct Case {
        std::vector<std::string> args;
        int deadline_seconds = run_deadline_seconds;
        std::string ended;
    };
    const std::vector<Case> cases = {
        {{"fail", "x.png"}, run_deadline_seconds, "exit status 1"},
        {{"abort"}, run_deadline_seconds, "killed by signal 6, Aborted"},
        {{"sleep", dir / "pid"},
         1,
         "still running after " + std::to_string(scaled_seconds(1)) + " s, and killed"},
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
    EXPECT_EQ(r.status.overran_seconds, scaled_seconds(3));
    EXPECT_EQ(r.out, "started\n");
    EXPECT_EQ(r.status.signal, SIGKILL);
    const auto pid = static_cast<pid_t>(std::stol(read_file(dir / "pid")));
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1) << "process " << pid << " is still there";
    EXPECT_EQ(errno, ESRCH);
}

// Whether a process still runs, by its line in /proc: one that has ended is gone, even while it
// waits for whoever takes it in to collect its status.  It is given a few
// seconds to die of the signal it was sent.
bool still_runs(pid_t pid)
{
    for (int tries = 0; tries < 100; tries++) {
        std::string stat;
        try {
            stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        } catch (const std::runtime_error &) {
            return false;
        }
        const std::size_t state = stat.rfind(") ");
        if (state == std::string::npos || stat.at(state + 2) == 'Z') {
            return false;
        }
        g_usleep(50000);
    }
    return true;
}

TEST(Run, LeavesNothingThatAProgramStartedRunning)
{
    if (SPOKELET_HAVE_PROC == 0) {
        GTEST_SKIP() << "this system has no /proc to say whether a process still runs";
    }
    ScratchDir dir(output_root() + "/run");
    // The stand-in has time enough to start and exit on a loaded machine:
    // the first case waits out its deadline, and the second needs none.
    struct Case {
        const char *what = "";
        const char *mode = "";
        int deadline_seconds = run_deadline_seconds;
        std::string ended;
        bool ends_as_it_exited = false;
    };
    const std::vector<Case> cases = {
        {"a child holding the streams, killed at the deadline", "linger", 3,
         "exit status 0, but what it started still held its streams after " +
             std::to_string(scaled_seconds(3)) + " s, and was killed",
         false},
        {"a child without them, killed when the run ends", "detach", run_deadline_seconds,
         "exit status 0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Spawn spawn = stand_in({c.mode, dir / "child"});
        spawn.deadline_seconds = c.deadline_seconds;
        const Outcome r = run(spawn);
        EXPECT_EQ(::testing::PrintToString(r.status), c.ended);
        EXPECT_EQ(r.status == 0, c.ends_as_it_exited);
        const auto child = static_cast<pid_t>(std::stol(read_file(dir / "child")));
        EXPECT_FALSE(still_runs(child)) << "process " << child << " is still running";
    }
}

}  // namespace
