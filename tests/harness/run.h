// Running a program under test as a user would, with a deadline: its exit
// status, or the signal or the deadline that ended it, and the bytes it
// wrote on both streams.
#ifndef SPOKELET_TESTS_RUN_H
#define SPOKELET_TESTS_RUN_H

#include "harness/font_settings.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace spokelet_test {

// Path of the program under test, set by the build.
const char *program();

// How a run of a program ended: the status it exited with, or the signal
// that killed it, or the deadline it overran.  It equals an exit status
// only where the program exited with that status and nothing of the run
// overran, and prints as a phrase ("exit status 1", "killed by signal 6,
// Aborted"), so that an assertion on it says what happened.
struct ExitStatus {
    int code = -1;            // the status it exited with; -1 where it did not exit
    int signal = 0;           // the signal that ended it; 0 where none did
    int overran_seconds = 0;  // the deadline, in seconds, at which the run was killed; 0 if none
    // Where it overran after it had exited: what it started still held its
    // standard streams.
    [[nodiscard]] bool exited_but_overran() const { return code >= 0 && overran_seconds > 0; }
};

inline bool operator==(const ExitStatus &s, int code)
{
    return s.code == code && s.overran_seconds == 0;
}
inline bool operator!=(const ExitStatus &s, int code)
{
    return !(s == code);
}
std::ostream &operator<<(std::ostream &out, const ExitStatus &s);

struct Outcome {
    ExitStatus status;
    std::string out;  // bytes written to standard output
    std::string err;  // bytes written to standard error
};

// How long a run may take before it is killed (docs/testing.md, "A
// program broken badly", says why this long).
constexpr int run_deadline_seconds = 10;

// A deadline of the suite: its own number of seconds times the multiplier
// set when the suite is configured (SPOKELET_TIMEOUT_MULTIPLIER), so that a
// slow machine can give them room.
constexpr int scaled_seconds(int seconds)
{
    return seconds * SPOKELET_TIMEOUT_MULTIPLIER;
}

// The ids of the conventional "nobody", whom an unprivileged run as root
// becomes.
constexpr unsigned nobody_id = 65534;

struct Spawn {
    std::string exe = program();
    std::string argv0;                            // empty: the same as exe
    std::vector<std::string> args;                // arguments after the program name
    std::string cwd;                              // empty: the test's own directory
    Env env;                                      // added to or replacing the inherited environment
    bool unprivileged = false;                    // run as "nobody" when the tests run as root
    int deadline_seconds = run_deadline_seconds;  // killed if still running then, scaled
};

// Runs a program under the suite's font settings (font_settings.h) and
// spawn.env, unless it runs unprivileged: another user may not read the
// suite's files, nor the caller's, so it gets the system's own.  Collects
// both streams until the program ends and they close, or kills it at its
// deadline.  The program runs in a process group of its own, which is
// killed at the deadline and once more when the run is over, so that
// nothing it started is left running either; it leaves no core file.
Outcome run(const Spawn &spawn);
Outcome run_args(const std::vector<std::string> &args, const std::string &cwd = {});

// A run of the suite's stand-in for a broken program (stand_in.cpp), which
// does the one thing its arguments name.
Spawn stand_in(const std::vector<std::string> &args);

}  // namespace spokelet_test

#endif
