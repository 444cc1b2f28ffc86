#include "wheel_model.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>

namespace spokelet_test {

double word_angle(std::size_t word)
{
    return static_cast<double>(word) * 36.0;
}

double expected_red(std::size_t word)
{
    return (std::cos((word_angle(word) - 60.0) * pi / 180.0) + 1.0) / 2.0;
}

void Moments::add(const Point &p, double coverage)
{
    area += coverage;
    sx += coverage * p.x;
    sy += coverage * p.y;
    sxx += coverage * p.x * p.x;
    syy += coverage * p.y * p.y;
    sxy += coverage * p.x * p.y;
    if (coverage >= 0.5) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
}

double Moments::slant() const
{
    const double cov = (sxy / area) - (mean_x() * mean_y());
    return -cov / (spread_y() * spread_y());
}

Point word_point(int px, int py, std::size_t word, const SpokeModel &spoke)
{
    const double dx = px + 0.5 - centre;
    const double dy = py + 0.5 - centre;
    const double t = word_angle(word) * pi / 180.0;
    const double u = (dx * std::cos(t)) + (dy * std::sin(t));
    const double v = (-dx * std::sin(t)) + (dy * std::cos(t));
    return {u + (spoke.width / 2.0), v + rim};
}

namespace {

// Draws each run of a laid-out word in one call, as a glyph string of
// its own, with the layout's top-left corner at the current point.  The
// rasteriser composites a run's glyphs as one operation, which can clip
// ink that a synthetically emboldened glyph spreads beyond its box, so the
// glyphs are drawn together, not one by one.
void show_runs(cairo_t *cr, PangoLayout *layout)
{
    double x = 0.0;
    double y = 0.0;
    cairo_get_current_point(cr, &x, &y);
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    do {
        const PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
        // A machine without any font lays the text out with none.
        if (run == nullptr || run->item->analysis.font == nullptr) {
            continue;
        }
        PangoRectangle run_rect;
        pango_layout_iter_get_run_extents(iter, nullptr, &run_rect);
        const int baseline = pango_layout_iter_get_baseline(iter);
        PangoGlyphString *glyphs = pango_glyph_string_copy(run->glyphs);
        for (int g = 0; g < glyphs->num_glyphs; g++) {
            glyphs->glyphs[g].geometry.x_offset += run_rect.x;
            glyphs->glyphs[g].geometry.y_offset += baseline;
        }
        cairo_move_to(cr, x, y);
        pango_cairo_show_glyph_string(cr, run->item->analysis.font, glyphs);
        pango_glyph_string_free(glyphs);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

}  // namespace

PangoLayout *word_layout(cairo_t *cr)
{
    PangoLayout *layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, "Text", -1);
    PangoFontDescription *desc = pango_font_description_from_string("Sans Bold 27");
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    return layout;
}

PangoFont *word_font(PangoLayout *layout)
{
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    const PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
    PangoFont *font = run != nullptr ? run->item->analysis.font : nullptr;
    pango_layout_iter_free(iter);
    return font;
}

namespace {

// The spoke's model: Pango lays the word out for the spoke's
// transformation, which can place its glyphs differently at different
// angles, and the rasteriser draws them on a scratch canvas under that
// transformation, where the wheel's geometry puts the word, so that it
// hints, emboldens and places every glyph as it does at that angle and at
// that fraction of a pixel.
SpokeModel model_spoke(std::size_t word)
{
    SpokeModel spoke;
    const std::size_t pixels = static_cast<std::size_t>(canvas_size) * canvas_size;
    spoke.coverage.assign(pixels, 0.0);
    spoke.red_coverage.assign(pixels, 0.0);
    spoke.blue_coverage.assign(pixels, 0.0);

    // Black on white, as the program's canvas is white: what each colour
    // component loses is how much the glyphs cover it.
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas_size, canvas_size);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_translate(cr, centre, centre);
    cairo_rotate(cr, word_angle(word) * pi / 180.0);
    PangoLayout *layout = word_layout(cr);

    // Centred on the ray, the top of the layout box on the rim.
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    spoke.width = static_cast<double>(width) / PANGO_SCALE;
    spoke.height = static_cast<double>(height) / PANGO_SCALE;
    cairo_move_to(cr, -spoke.width / 2.0, -rim);
    show_runs(cr, layout);

    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < canvas_size; y++) {
        const auto *row =
            reinterpret_cast<const uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < canvas_size; x++) {
            auto covered = [&](int shift) {
                return static_cast<double>(255U - ((row[x] >> shift) & 0xffU)) / 255.0;
            };
            const double green = covered(8);
            spoke.coverage[SpokeModel::index(x, y)] = green;
            spoke.red_coverage[SpokeModel::index(x, y)] = covered(16);
            spoke.blue_coverage[SpokeModel::index(x, y)] = covered(0);
            if (green > 0.0) {
                spoke.ink.add(word_point(x, y, word, spoke), green);
            }
        }
    }

    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return spoke;
}

}  // namespace

WheelModel model_wheel()
{
    WheelModel m;
    m.font = "no font";
    cairo_surface_t *probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t *cr = cairo_create(probe);
    PangoLayout *layout = word_layout(cr);
    PangoFont *font = word_font(layout);
    if (font != nullptr) {
        PangoFontDescription *loaded = pango_font_describe(font);
        gchar *name = pango_font_description_to_string(loaded);
        m.font = name;
        g_free(name);
        pango_font_description_free(loaded);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(probe);

    for (std::size_t word = 0; word < word_count; word++) {
        m.spokes.at(word) = model_spoke(word);
    }
    return m;
}

}  // namespace spokelet_test
