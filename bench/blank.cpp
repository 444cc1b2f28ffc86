// The benchmark's baseline: spokelet without the words (docs/benchmark.md
// says what it measures).

#include <cairo.h>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        return 1;
    }
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SPOKELET_CANVAS_SIZE, SPOKELET_CANVAS_SIZE);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
