#include "judging/wheel_model.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include "harness/image.h"

#include <algorithm>
#include <array>

namespace spokelet_test {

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

Point word_point(int px, int py, std::size_t word, const WordModel &model)
{
    const double dx = px + 0.5 - centre;
    const double dy = py + 0.5 - centre;
    const double t = word_angle(word) * pi / 180.0;
    const double u = (dx * std::cos(t)) + (dy * std::sin(t));
    const double v = (-dx * std::sin(t)) + (dy * std::cos(t));
    return {u + (model.width / 2.0), v + radius};
}

namespace {

// The text of every word.
constexpr const char *word_text = "Text";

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
    const LayoutIter iter(pango_layout_get_iter(layout));
    do {
        const PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter.get());
        // A machine without any font lays the text out with none.
        if (run == nullptr || run->item->analysis.font == nullptr) {
            continue;
        }
        PangoRectangle run_rect;
        pango_layout_iter_get_run_extents(iter.get(), nullptr, &run_rect);
        const int baseline = pango_layout_iter_get_baseline(iter.get());
        const GlyphString glyphs(pango_glyph_string_copy(run->glyphs));
        for (int g = 0; g < glyphs->num_glyphs; g++) {
            glyphs->glyphs[g].geometry.x_offset += run_rect.x;
            glyphs->glyphs[g].geometry.y_offset += baseline;
        }
        cairo_move_to(cr, x, y);
        pango_cairo_show_glyph_string(cr, run->item->analysis.font, glyphs.get());
    } while (pango_layout_iter_next_run(iter.get()));
}

// The word laid out on cr as the program lays it out.
Layout word_layout(cairo_t *cr)
{
    Layout layout(pango_cairo_create_layout(cr));
    pango_layout_set_text(layout.get(), word_text, -1);
    const FontDescription desc(pango_font_description_from_string(word_font));
    pango_layout_set_font_description(layout.get(), desc.get());
    return layout;
}

}  // namespace

LoadedFont::LoadedFont()
    : canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), cr(cairo_create(canvas.get())),
      layout(word_layout(cr.get()))
{
    const LayoutIter iter(pango_layout_get_iter(layout.get()));
    const PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter.get());
    font = run != nullptr ? run->item->analysis.font : nullptr;
}

namespace {

// Draws one word in a colour without green, its red and blue from 0 to
// 1, on a white canvas of its own, whose pixels it returns: Pango
// lays the word out for its own transformation, which can place its
// glyphs differently at different angles, and the rasteriser draws them
// under that transformation, where the wheel's geometry puts the word, so
// that it hints, emboldens and places every glyph as it does at that angle
// and at that fraction of a pixel.  Sets the word's logical width and
// height.
Image draw_word(std::size_t word, double red, double blue, WordModel &model)
{
    const Surface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas_size, canvas_size));
    {
        const Context cr(cairo_create(surface.get()));
        cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
        cairo_paint(cr.get());
        cairo_set_source_rgb(cr.get(), red, 0.0, blue);
        cairo_translate(cr.get(), centre, centre);
        cairo_rotate(cr.get(), word_angle(word) * pi / 180.0);
        const Layout layout = word_layout(cr.get());

        // Centred on the ray, the top of the layout box on the rim.
        int width = 0;
        int height = 0;
        pango_layout_get_size(layout.get(), &width, &height);
        model.width = static_cast<double>(width) / PANGO_SCALE;
        model.height = static_cast<double>(height) / PANGO_SCALE;
        cairo_move_to(cr.get(), -model.width / 2.0, -radius);
        show_runs(cr.get(), layout.get());
    }
    return image_of(surface.get());
}

// A pixel's red, green and blue levels.
Rgb rgb_of(const Pixel &p)
{
    return {static_cast<double>(p.r), static_cast<double>(p.g), static_cast<double>(p.b)};
}

// The word's model, the word added to the wheel's picture.  Black on
// white, as the program's canvas is white: what each colour component
// loses is how much the glyphs cover it.  In its colour on white: what the
// word makes of a pixel that no word before it reaches, which the
// rasteriser has rounded to 8 bits.  A pixel that a word before it
// reaches keeps of what lies beneath as much as the word leaves
// uncovered.
WordModel model_word(std::size_t word, std::vector<Rgb> &picture, GChecksum *fingerprint)
{
    WordModel model;
    const std::size_t pixels = static_cast<std::size_t>(canvas_size) * canvas_size;
    model.coverage.assign(pixels, 0.0);
    model.red_coverage.assign(pixels, 0.0);
    model.blue_coverage.assign(pixels, 0.0);

    const double red = expected_red(word);
    const Image black = draw_word(word, 0.0, 0.0, model);
    const Image coloured = draw_word(word, red, 1.0 - red, model);
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 0; x < canvas_size; x++) {
            const Rgb ink = rgb_of(black.at(x, y));
            const std::size_t i = WordModel::index(x, y);
            model.red_coverage[i] = (255.0 - ink.r) / 255.0;
            model.coverage[i] = (255.0 - ink.g) / 255.0;
            model.blue_coverage[i] = (255.0 - ink.b) / 255.0;
            const Rgb on_white = rgb_of(coloured.at(x, y));
            const std::array<guchar, 6> levels = {
                static_cast<guchar>(ink.r),      static_cast<guchar>(ink.g),
                static_cast<guchar>(ink.b),      static_cast<guchar>(on_white.r),
                static_cast<guchar>(on_white.g), static_cast<guchar>(on_white.b)};
            g_checksum_update(fingerprint, levels.data(), levels.size());
            Rgb &c = picture[i];
            c.r = on_white.r - ((255.0 - c.r) * (1.0 - model.red_coverage[i]));
            c.g = on_white.g - ((255.0 - c.g) * (1.0 - model.coverage[i]));
            c.b = on_white.b - ((255.0 - c.b) * (1.0 - model.blue_coverage[i]));
        }
    }
    return model;
}

}  // namespace

WheelModel model_wheel()
{
    WheelModel m;
    m.font = "no font";
    const LoadedFont loaded;
    if (loaded.font != nullptr) {
        const FontDescription described(pango_font_describe(loaded.font));
        m.font = Text(pango_font_description_to_string(described.get())).get();
    }

    m.picture.assign(static_cast<std::size_t>(canvas_size) * canvas_size, Rgb{});
    const Checksum fingerprint(g_checksum_new(G_CHECKSUM_SHA256));
    for (std::size_t word = 0; word < word_count; word++) {
        m.words.at(word) = model_word(word, m.picture, fingerprint.get());
    }
    m.fingerprint = g_checksum_get_string(fingerprint.get());
    // Each word's ink as it shows in the wheel: what the words after it
    // leave uncovered.
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 0; x < canvas_size; x++) {
            const std::size_t i = WordModel::index(x, y);
            double uncovered = 1.0;
            for (std::size_t word = word_count; word-- > 0;) {
                WordModel &word_model = m.words.at(word);
                if (word_model.coverage[i] > 0.0) {
                    word_model.ink.add(word_point(x, y, word, word_model),
                                       word_model.coverage[i] * uncovered);
                    uncovered *= 1.0 - word_model.coverage[i];
                }
            }
        }
    }
    return m;
}

}  // namespace spokelet_test
