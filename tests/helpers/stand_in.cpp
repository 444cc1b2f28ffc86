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
//   stand_in linger PIDFILE [...]  starts a child that keeps both streams
//                                open and sleeps for a minute, writes the
//                                child's process id to PIDFILE, then does
//                                what the rest of its arguments say, if
//                                anything, and exits
//   stand_in detach PIDFILE      the same, but the child closes the
//                                streams first

#include "harness/handles.h"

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
    const spokelet_test::Surface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        const spokelet_test::Context cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
        cairo_paint(cr.get());
    }
    return cairo_surface_write_to_png(surface.get(), path) == CAIRO_STATUS_SUCCESS ? 0 : 2;
}

// Starts a child that sleeps for a minute, with the streams or without,
// and leaves its process id at path.
int start_child(const char *path, bool with_streams)
{
    const pid_t child = fork();
    if (child < 0) {
        return 2;
    }
    if (child == 0) {
        if (!with_streams) {
            (void)std::fclose(stdout);
            (void)std::fclose(stderr);
        }
        std::this_thread::sleep_for(std::chrono::minutes(1));
        _exit(0);
    }
    return leave(path, std::to_string(child) + "\n");
}

// args[0] says what to do, the rest is for that.
int act(int count, char *args[])
{
    const std::string what = count > 0 ? args[0] : "";
    if (what == "abort") {
        std::abort();
    }
    if (what == "sleep" && count == 2) {
        (void)std::fputs("started\n", stdout);
        (void)std::fflush(stdout);
        if (leave(args[1], std::to_string(getpid()) + "\n") != 0) {
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    if (what == "fail" && count == 2) {
        (void)std::fprintf(stderr, "Could not save png to '%s'\n", args[1]);
        return 1;
    }
    if (what == "nothing" && count == 2) {
        return 0;
    }
    if (what == "empty" && count == 2) {
        return leave(args[1], "");
    }
    if (what == "text" && count == 2) {
        return leave(args[1], "not a picture\n");
    }
    if (what == "png" && count == 4) {
        return leave_png(std::stoi(args[1]), std::stoi(args[2]), args[3]);
    }
    if (what == "linger" && count >= 2) {
        const int started = start_child(args[1], true);
        return started != 0 || count == 2 ? started : act(count - 2, args + 2);
    }
    if (what == "detach" && count == 2) {
        return start_child(args[1], false);
    }
    (void)std::fputs("usage: stand_in sleep|abort|fail|nothing|empty|text|png|linger|detach ...\n",
                     stderr);
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    return act(argc - 1, argv + 1);
}
