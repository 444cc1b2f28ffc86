// A stand-in for the program under test, for the tests of the suite's own
// footing: each way of running it does one thing that a broken program
// might do.
//
//   stand_in sleep PIDFILE       says "started", writes its process id to
//                                PIDFILE, and sleeps for a minute
//   stand_in abort               aborts
//   stand_in fail PATH           says that PATH could not be saved, exits 1
//   stand_in nothing PATH        exits 0 and leaves nothing at PATH
//   stand_in empty PATH          leaves an empty file at PATH
//   stand_in text PATH           leaves a few bytes of text at PATH
//   stand_in png W H PATH        leaves a white PNG of W by H pixels at PATH

#include <cairo.h>
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int leave(const char *path, const std::string &bytes)
{
    return g_file_set_contents(path, bytes.data(), static_cast<gssize>(bytes.size()), nullptr) ? 0
                                                                                               : 2;
}

int leave_png(int width, int height, const char *path)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "abort") {
        std::abort();
    }
    if (what == "sleep" && argc == 3) {
        (void)std::fputs("started\n", stdout);
        (void)std::fflush(stdout);
        if (leave(argv[2], std::to_string(getpid()) + "\n") != 0) {
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    if (what == "fail" && argc == 3) {
        (void)std::fprintf(stderr, "Could not save png to '%s'\n", argv[2]);
        return 1;
    }
    if (what == "nothing" && argc == 3) {
        return 0;
    }
    if (what == "empty" && argc == 3) {
        return leave(argv[2], "");
    }
    if (what == "text" && argc == 3) {
        return leave(argv[2], "not a picture\n");
    }
    if (what == "png" && argc == 5) {
        return leave_png(std::stoi(argv[2]), std::stoi(argv[3]), argv[4]);
    }
    (void)std::fputs("usage: stand_in sleep|abort|fail|nothing|empty|text|png ...\n", stderr);
    return 2;
}
