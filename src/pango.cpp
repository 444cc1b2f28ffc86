// spokelet - draw a wheel of ten coloured "Text" spokes and save it as a PNG.
//
// What it draws, what it prints and how it exits are its manual's to say,
// man/spokelet.1, the one home of that contract; the code below keeps to
// it, main in labelled stages.
//

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>

namespace {

// GLib's default handler re-encodes every message into the console's
// character set, which turns a file name that is not plain ASCII into
// escapes or question marks.  A diagnostic must name the file exactly as
// the user typed it, so the bytes go out unchanged.
void print_unconverted(const gchar *message)
{
    // If standard error itself fails there is nowhere left to say so; the
    // exit status still tells.
    (void)std::fputs(message, stderr);
}

// Draw ten copies of "Text" around the canvas centre like spokes, each
// turned 36 degrees further clockwise, its top towards the edge, shading
// from red to blue with its angle.  Leaves the context translated to the
// centre.
void draw_text(cairo_t *cr)
{
    constexpr double pi = 3.141592653589793;
    constexpr double centre = 150.0;  // the wheel's centre, on both axes
    constexpr double radius = 150.0;  // from the centre to the top of each word's box
    constexpr int words = 10;

    cairo_translate(cr, centre, centre);

    PangoLayout *layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, "Text", -1);
    PangoFontDescription *desc = pango_font_description_from_string("Sans Bold 27");
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    for (int i = 0; i < words; i++) {
        const double angle = i * 360.0 / words;

        cairo_save(cr);

        // Pure red at 60 degrees, pure blue at 240.
        const double red = (std::cos((angle - 60.0) * pi / 180.0) + 1.0) / 2.0;
        cairo_set_source_rgb(cr, red, 0.0, 1.0 - red);

        cairo_rotate(cr, angle * pi / 180.0);

        // Pango lays out and measures for the transformation it was last
        // told about: tell it this word's before measuring.
        pango_cairo_update_layout(cr, layout);
        int width = 0;
        pango_layout_get_size(layout, &width, nullptr);

        // Centred on the ray, the top of the layout box on the wheel's rim.
        cairo_move_to(cr, -(static_cast<double>(width) / PANGO_SCALE) / 2.0, -radius);
        pango_cairo_show_layout(cr, layout);

        cairo_restore(cr);
    }

    g_object_unref(layout);
}

}  // namespace

// The form of main that the language defines, not a const one.
// cppcheck-suppress constParameter
int main(int argc, char *argv[])
{
    g_set_printerr_handler(print_unconverted);

    // Command line
    if (argc != 2) {
        g_printerr("Usage: spokelet OUTPUT_FILENAME\n");
        return 1;
    }
    const char *filename = argv[1];

    // Canvas: opaque white.  A failure in any of these calls, or in the
    // drawing, stays in the drawing context (one made on a failed canvas
    // fails too), not in the canvas: its status is taken before it goes.
    constexpr int canvas_size = 300;  // its width and its height
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas_size, canvas_size);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);

    // Picture
    draw_text(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);

    // Output: only a picture that was drawn; a failed drawing leaves any
    // existing file as it was, and is reported as a failed save.
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_write_to_png(surface, filename);
    }
    cairo_surface_destroy(surface);

    if (status != CAIRO_STATUS_SUCCESS) {
        g_printerr("Could not save png to '%s'\n", filename);
        return 1;
    }
    return 0;
}
