// Helpers for the black-box tests: run the built program, read the PNG it
// wrote, and keep a scratch directory per test.
#ifndef SPOKELET_TESTS_SUPPORT_H
#define SPOKELET_TESTS_SUPPORT_H

#include <cairo.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace spokelet_test {

// Path of the program under test, set by the build.
const char *program();

// How a run of a program ended: the status it exited with, or the signal
// that killed it, or the deadline it overran.  It equals an exit status
// only where the program exited with that status, and prints as a phrase
// ("exit status 1", "killed by signal 6, Aborted"), so that an assertion
// on it says what happened.
struct ExitStatus {
    int code = -1;    // the status it exited with; -1 where it did not exit
    int signal = 0;   // the signal that ended it; 0 where none did
    int overran = 0;  // the deadline, in seconds, at which it was killed; 0 if none
};

inline bool operator==(const ExitStatus &s, int code)
{
    return s.code == code;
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

// How long a run may take before it is killed.  A healthy run of the
// program takes a few hundredths of a second, a quarter of a second under
// the sanitizers and about three seconds under valgrind, on a fully loaded
// machine; a program that takes longer than this hangs.
constexpr int run_deadline_seconds = 10;

using Env = std::vector<std::pair<std::string, std::string>>;

struct Spawn {
    std::string exe = program();
    std::string argv0;                            // empty: the same as exe
    std::vector<std::string> args;                // arguments after the program name
    std::string cwd;                              // empty: the test's own directory
    Env env;                                      // added to or replacing the inherited environment
    bool unprivileged = false;                    // run as "nobody" when the tests run as root
    int deadline_seconds = run_deadline_seconds;  // killed if still running then
};

// The font settings the suite draws and measures under, so that what is
// judged does not depend on a person's own fontconfig files or on how this
// machine's administrator set rendering up: the system's fonts and rules,
// with greyscale antialiasing and slight hinting, as Debian has them by
// default.  Empty where the caller chose a configuration by setting
// FONTCONFIG_FILE: that choice stands.
const Env &font_settings();

// Puts font_settings() into this process's environment; to be called
// before anything here asks fontconfig for a font.
void use_font_settings();

// Runs a program under font_settings() and spawn.env, unless it runs
// unprivileged: another user may not read the suite's files.  Collects
// both streams until the program ends, or kills it at its deadline; either
// way nothing of it is left running, and it leaves no core file.
Outcome run(const Spawn &spawn);
Outcome run_args(const std::vector<std::string> &args, const std::string &cwd = {});

// A fresh directory, removed on destruction unless keep() was called.
class ScratchDir {
public:
    explicit ScratchDir(const std::string &parent);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    [[nodiscard]] const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }
    void keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

// Where tests put what they make; under the build tree.
std::string output_root();

bool exists(const std::string &path);
std::vector<std::string> entries(const std::string &dir);
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    std::string error;  // empty when the PNG was read
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // row by row, alpha not premultiplied

    [[nodiscard]] bool contains(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    [[nodiscard]] const Pixel &at(int x, int y) const { return pixels[index(x, y)]; }
    Pixel &at(int x, int y) { return pixels[index(x, y)]; }

    [[nodiscard]] std::size_t index(int x, int y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)) +
               static_cast<std::size_t>(x);
    }
};

// Read a PNG with cairo's own reader, whatever its size and pixel format.
Image load_png(const std::string &path);

// An opaque image as a cairo image surface (RGB24), to be destroyed by the
// caller.
cairo_surface_t *image_surface(const Image &image);

// Write an opaque image as a PNG with cairo's own writer.
void save_png(const Image &image, const std::string &path);

}  // namespace spokelet_test

#endif
