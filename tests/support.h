// Helpers for the black-box tests: run the built program, read the PNG it
// wrote, and keep a scratch directory per test.
#ifndef SPOKELET_TESTS_SUPPORT_H
#define SPOKELET_TESTS_SUPPORT_H

#include <cairo.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spokelet_test {

// Path of the program under test, set by the build.
const char *program();

struct Outcome {
    int status = -1;  // exit status, or -1 if the program did not exit normally
    std::string out;  // bytes written to standard output
    std::string err;  // bytes written to standard error
};

using Env = std::vector<std::pair<std::string, std::string>>;

struct Spawn {
    std::string exe = program();
    std::string argv0;              // empty: the same as exe
    std::vector<std::string> args;  // arguments after the program name
    std::string cwd;                // empty: the test's own directory
    Env env;                        // added to or replacing the inherited environment
    bool unprivileged = false;      // run as "nobody" when the tests run as root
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
// unprivileged: another user may not read the suite's files.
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

    [[nodiscard]] const Pixel &at(int x, int y) const { return pixels[index(x, y)]; }
    Pixel &at(int x, int y) { return pixels[index(x, y)]; }

    [[nodiscard]] std::size_t index(int x, int y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)) +
               static_cast<std::size_t>(x);
    }
};

// Read a PNG with cairo's own reader.
Image load_png(const std::string &path);

// An opaque image as a cairo image surface (RGB24), to be destroyed by the
// caller.
cairo_surface_t *image_surface(const Image &image);

// Write an opaque image as a PNG with cairo's own writer.
void save_png(const Image &image, const std::string &path);

}  // namespace spokelet_test

#endif
