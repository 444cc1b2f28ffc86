// The benchmark's baseline: spokelet without the words (docs/benchmark.md
// says what it measures), on a canvas as large as bench/run reads from the
// picture that spokelet draws.
//
//   spokelet_blank OUTPUT WIDTH HEIGHT

#include <cairo.h>

#include <cstdlib>

namespace {

// A side of the canvas, from 1 to 32767 pixels as cairo takes it; else 0.
int side(const char *text)
{
    char *end = nullptr;
    const long pixels = std::strtol(text, &end, 10);
    return *end == '\0' && pixels > 0 && pixels < 32768 ? static_cast<int>(pixels) : 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        return 1;
    }
    const int width = side(argv[2]);
    const int height = side(argv[3]);
    if (width == 0 || height == 0) {
        return 1;
    }
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
