#include "judging/report.h"

#include "harness/image.h"
#include "harness/pango_handles.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace spokelet_test {

namespace {

// Agreement, and the two kinds of disagreement, in the overlay, and the
// outline of a failing word: in levels of 255, as the model's colours.
constexpr Rgb agreement = {114.75, 114.75, 114.75};
constexpr Rgb picture_only = {255.0, 140.25, 0.0};
constexpr Rgb model_only = {0.0, 153.0, 191.25};
constexpr Rgb outline = {153.0, 0.0, 153.0};

Rgb mix(const Rgb &under, const Rgb &over, double amount)
{
    return {(under.r * (1.0 - amount)) + (over.r * amount),
            (under.g * (1.0 - amount)) + (over.g * amount),
            (under.b * (1.0 - amount)) + (over.b * amount)};
}

// A colour, as a pixel of the report.
Pixel pixel(const Rgb &c)
{
    auto level = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return {level(c.r), level(c.g), level(c.b), 255};
}

std::string escaped(const std::string &text)
{
    return Text(g_markup_escape_text(text.c_str(), -1)).get();
}

// Whether a font sets each run of a layout.  With no font at all, Pango
// sets none, and gives the layout sizes that measure nothing.
bool set_in_fonts(PangoLayout *layout)
{
    const LayoutIter iter(pango_layout_get_iter(layout));
    do {
        const PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter.get());
        if (run != nullptr && run->item->analysis.font == nullptr) {
            return false;
        }
    } while (pango_layout_iter_next_run(iter.get()) != FALSE);
    return true;
}

// Sets markup in a font, wrapped to a width, with its top-left corner at
// (x, y); returns its height.  Where no font can set it, as on a machine
// without one, it is left out, and the report shows its pictures alone.
double show_text(cairo_t *cr, double x, double y, double width, const std::string &markup,
                 const char *font)
{
    const Layout layout(pango_cairo_create_layout(cr));
    const FontDescription desc(pango_font_description_from_string(font));
    pango_layout_set_font_description(layout.get(), desc.get());
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_markup(layout.get(), markup.c_str(), -1);
    if (!set_in_fonts(layout.get())) {
        return 0.0;
    }
    int height = 0;
    pango_layout_get_size(layout.get(), nullptr, &height);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    return static_cast<double>(height) / PANGO_SCALE;
}

// The size on the report of each panel's square: a canvas at report_zoom.
constexpr double panel_size = static_cast<double>(canvas_size) * report_zoom;

// Draws an image at (x, y), each pixel a square of report_zoom pixels,
// without smoothing; an image too large for that is shrunk to fit the
// panel, smoothed.
void show_image(cairo_t *cr, double x, double y, const Image &image)
{
    const double scale = std::min(static_cast<double>(report_zoom),
                                  panel_size / std::max(image.width, image.height));
    const Surface surface = image_surface(image);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, surface.get(), 0.0, 0.0);
    if (scale >= 1.0) {
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    }
    cairo_paint(cr);
    cairo_restore(cr);

    // A frame just outside, so that the image's white edge shows.
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, x - 0.5, y - 0.5, (image.width * scale) + 1.0,
                    (image.height * scale) + 1.0);
    cairo_stroke(cr);
}

// Outlines each failing word's layout box on the panel at (x, y) and
// numbers it just inside the box's foot.
void mark_words(cairo_t *cr, double x, double y, const Report &report)
{
    const WheelModel &model = report.evidence.model;
    for (const std::size_t word : report.failed_words()) {
        const WordModel &box = model.words.at(word);
        const double t = word_angle(word) * pi / 180.0;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, report_zoom, report_zoom);
        cairo_translate(cr, centre, centre);
        cairo_rotate(cr, t);
        cairo_rectangle(cr, -box.width / 2.0, -radius, box.width, box.height);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, outline.r / 255.0, outline.g / 255.0, outline.b / 255.0);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);

        const double r = radius - box.height - 10.0;
        const double cx = x + ((centre + (r * std::sin(t))) * report_zoom);
        const double cy = y + ((centre - (r * std::cos(t))) * report_zoom);
        const Layout layout(pango_cairo_create_layout(cr));
        const FontDescription desc(pango_font_description_from_string("Sans Bold 14"));
        pango_layout_set_font_description(layout.get(), desc.get());
        pango_layout_set_text(layout.get(), std::to_string(word).c_str(), -1);
        if (!set_in_fonts(layout.get())) {
            continue;
        }
        int w = 0;
        int h = 0;
        pango_layout_get_size(layout.get(), &w, &h);
        cairo_move_to(cr, cx - (static_cast<double>(w) / PANGO_SCALE / 2.0),
                      cy - (static_cast<double>(h) / PANGO_SCALE / 2.0));
        pango_cairo_show_layout(cr, layout.get());
    }
}

std::string swatch(const Rgb &c, const std::string &what)
{
    const Pixel p = pixel(c);
    char hex[8];
    g_snprintf(hex, sizeof hex, "#%02x%02x%02x", p.r, p.g, p.b);
    return std::string("<span foreground=\"") + hex + "\">\u25a0</span> " + what;
}

// The outcome of a judgement that ran (JudgementOutcome).
std::string outcome(const Verdict &v)
{
    if (!v.skipped.empty()) {
        return "skipped: " + v.skipped;
    }
    return v.passes() ? "passed" : "failed";
}

struct Panel {
    std::string caption;
    const Image *image = nullptr;
};

// The pictures a report holds beside the panels that show them.
struct Pictures {
    Image modelled;  // the model's wheel, as the report shows its colours
    Image overlay;   // the picture and the model overlaid, where the picture is judged
};

// The model's wheel, and the two overlaid: agreement grey, ink the picture
// has alone orange, ink the model has alone blue.
Pictures pictures_of(const Report &report)
{
    const Evidence &evidence = report.evidence;
    Pictures p;
    p.modelled.width = canvas_size;
    p.modelled.height = canvas_size;
    std::transform(evidence.model.picture.begin(), evidence.model.picture.end(),
                   std::back_inserter(p.modelled.pixels), pixel);
    if (report.overlaid()) {
        p.overlay = evidence.picture;
        for (int py = 0; py < canvas_size; py++) {
            for (int px = 0; px < canvas_size; px++) {
                const double excess = report.excess_at(px, py);
                const double seen = ink_coverage(evidence.picture.at(px, py));
                const double both = std::min(seen, seen - excess);
                Rgb c = mix(Rgb{}, agreement, std::max(0.0, both));
                c = excess > 0.0 ? mix(c, picture_only, excess) : mix(c, model_only, -excess);
                p.overlay.at(px, py) = pixel(c);
            }
        }
    }
    return p;
}

// The panels, in order: the picture, the model, the two overlaid and the
// difference where the picture is judged, the reference and its
// difference where it is compared.
std::vector<Panel> panels_of(const Report &report, const Pictures &pictures)
{
    const Evidence &evidence = report.evidence;
    const Image &picture = evidence.picture;
    std::vector<Panel> panels;
    if (picture.width == 0 || picture.height == 0) {
        panels.push_back({"<b>The picture</b>: none to show", nullptr});
    } else if (!evidence.judgeable()) {
        panels.push_back({"<b>The picture</b> as read: " + std::to_string(picture.width) +
                              " \u00d7 " + std::to_string(picture.height) + " pixels",
                          &picture});
    } else {
        panels.push_back({"<b>The picture</b> as judged", &picture});
    }
    panels.push_back({"<b>The model</b>: each word as the rasteriser draws it here, in its colour",
                      &pictures.modelled});
    if (report.overlaid()) {
        panels.push_back({"<b>The two overlaid</b>: " + swatch(agreement, "both") + "  " +
                              swatch(picture_only, "picture only") + "  " +
                              swatch(model_only, "model only") + "\n" +
                              swatch(outline, "failing words, numbered"),
                          &pictures.overlay});
        panels.push_back({"<b>The difference</b> from the model, pixel by pixel: grey beyond "
                          "tolerance, darker the further",
                          &evidence.model_comparison.difference});
    }
    if (report.compared()) {
        panels.push_back(
            {"<b>The reference</b> kept for this rendering stack", &evidence.reference.picture});
        panels.push_back({"<b>The difference</b> from the reference: darker, further apart",
                          &evidence.reference_comparison.difference});
    }
    return panels;
}

// The report's title: the face, the stack, the reference as the project
// names it, wherever the tree is, and each judgement's outcome.
std::string title_of(const Report &report)
{
    const Evidence &evidence = report.evidence;
    const Reference &kept = evidence.reference;
    std::string reference = "none for this stack";
    if (kept.use != Reference::Use::none) {
        reference = escaped(kept.named);
        if (!kept.why_not.empty()) {
            reference += ", which does not judge this picture";
        } else if (!report.compared()) {
            reference += ", not compared";
        }
    }
    std::string title = "<b>spokelet: the picture beside its model</b>\n" + std::string(word_font) +
                        " is " + escaped(evidence.model.font) +
                        "\nrendering stack: " + escaped(kept.stack) + "\nreference: " + reference +
                        "\njudgements:";
    const char *separator = " ";
    for (const JudgementOutcome &judgement : report.judgements) {
        title += separator + escaped(judgement.name) + " <b>" + escaped(judgement.outcome) + "</b>";
        separator = " \u00b7 ";
    }
    return title;
}

// The findings: what moved, where the words' measures agree on it, then
// what the picture fails, then what each failing word fails.
std::string findings_of(const Report &report)
{
    std::string findings;
    if (!report.moved.empty()) {
        findings += "<b>What moved: " + escaped(report.moved) + "</b>\n";
    }
    for (const std::string &line : report.picture_failures) {
        findings += "\u2022 " + escaped(line) + "\n";
    }
    for (const std::size_t word : report.failed_words()) {
        findings += "<b>word " + std::to_string(word) + " at " +
                    std::to_string(static_cast<int>(word_angle(word))) + "\u00b0</b>: ";
        const std::vector<std::string> &lines = report.word_failures.at(word);
        for (std::size_t i = 0; i < lines.size(); i++) {
            findings += (i == 0 ? "" : "  \u00b7  ") + escaped(lines[i]);
        }
        findings += "\n";
    }
    if (findings.empty()) {
        return "No judgement found anything wrong.";
    }
    findings.pop_back();
    return findings;
}

}  // namespace

std::vector<std::size_t> Report::failed_words() const
{
    std::vector<std::size_t> words;
    for (std::size_t word = 0; word < word_count; word++) {
        if (!word_failures.at(word).empty()) {
            words.push_back(word);
        }
    }
    return words;
}

Report make_report(const Evidence &evidence, const std::string &run_fault)
{
    Report r(evidence);
    if (!run_fault.empty()) {
        r.picture_failures.push_back(run_fault);
    }
    // No judgement is made of a picture that is not there, or one of another size;
    // where there is none, what became of the run says why.
    if (!evidence.judgeable()) {
        const bool none = evidence.picture.width == 0 || evidence.picture.height == 0;
        const std::string why = none && !run_fault.empty() ? run_fault : evidence.not_judged;
        for (const Judgement &judgement : judgements()) {
            r.judgements.push_back({judgement.name, "not run: " + why});
        }
        return r;
    }

    for (const Judgement &judgement : judgements()) {
        const Verdict v = judgement.judge(evidence);
        r.judgements.push_back({judgement.name, outcome(v)});
        r.picture_failures.insert(r.picture_failures.end(), v.failures.begin(), v.failures.end());
        for (std::size_t word = 0; word < word_count; word++) {
            const std::vector<std::string> &lines = v.word_failures.at(word);
            r.word_failures.at(word).insert(r.word_failures.at(word).end(), lines.begin(),
                                            lines.end());
        }
    }
    r.moved = what_moved(evidence);

    r.excess.assign(evidence.model.picture.size(), 0.0);
    for (int y = 0; y < canvas_size; y++) {
        for (int x = 0; x < canvas_size; x++) {
            r.excess[WordModel::index(x, y)] =
                ink_coverage(evidence.picture.at(x, y)) - ink_coverage(evidence.model.at(x, y));
        }
    }
    return r;
}

void save_report(const Report &report, const std::string &path)
{
    // What the report shows.
    const Pictures pictures = pictures_of(report);
    const std::vector<Panel> panels = panels_of(report, pictures);
    const std::string title = title_of(report);
    const std::string findings = findings_of(report);

    // Its layout: the text above, the panels below, three to a row.
    const double gap = 24.0;
    const double label = 44.0;
    const std::size_t columns = 3;
    const std::size_t rows = (panels.size() + columns - 1) / columns;
    const double width = (2 * gap) + (columns * panel_size) + ((columns - 1) * gap);

    // Drawing: the text is measured first, on a scratch surface, then all
    // is drawn for real.
    double text_height = 0.0;
    for (int pass = 0; pass < 2; pass++) {
        const double height = gap + text_height + gap +
                              (static_cast<double>(rows) * (label + panel_size)) +
                              (static_cast<double>(rows - 1) * gap) + gap;
        const Surface surface(cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, static_cast<int>(width), pass == 0 ? 1 : static_cast<int>(height)));
        Context drawing(cairo_create(surface.get()));
        cairo_t *cr = drawing.get();
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
        double y = gap;
        y += show_text(cr, gap, y, width - (2 * gap), title, "Sans 13");
        y += 8.0;
        y += show_text(cr, gap, y, width - (2 * gap), findings, "Sans 11");
        text_height = y - gap;
        if (pass == 0) {
            continue;
        }
        y += gap;

        for (std::size_t i = 0; i < panels.size(); i++) {
            const std::size_t column = i % columns;
            const std::size_t row = i / columns;
            const double x = gap + (static_cast<double>(column) * (panel_size + gap));
            const double top = y + (static_cast<double>(row) * (label + panel_size + gap));
            cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
            show_text(cr, x, top, panel_size, panels[i].caption, "Sans 11");
            if (panels[i].image != nullptr) {
                show_image(cr, x, top + label, *panels[i].image);
            }
            if (panels[i].image == &pictures.overlay) {
                mark_words(cr, x, top + label, report);
            }
        }

        drawing.reset();
        const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
        if (status != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("cannot write " + path + ": " +
                                     cairo_status_to_string(status));
        }
    }
}

}  // namespace spokelet_test
