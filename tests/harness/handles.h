// Owning handles for what the suite takes from the C libraries: each
// releases its object with the library's own function when it goes, however
// its scope ends, a throw included.
#ifndef SPOKELET_TESTS_HANDLES_H
#define SPOKELET_TESTS_HANDLES_H

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace spokelet_test {

template <auto release>
struct Releaser {
    template <typename T>
    void operator()(T *object) const
    {
        release(object);
    }
};

// An object of type T that `release` frees, or a null one.
template <typename T, auto release>
using Owned = std::unique_ptr<T, Releaser<release>>;

using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Context = Owned<cairo_t, cairo_destroy>;
using FontOptions = Owned<cairo_font_options_t, cairo_font_options_destroy>;
using Text = Owned<gchar, g_free>;
using Strings = Owned<gchar *, g_strfreev>;
using Checksum = Owned<GChecksum, g_checksum_free>;
using Error = Owned<GError, g_error_free>;
using MainContext = Owned<GMainContext, g_main_context_unref>;
using MainLoop = Owned<GMainLoop, g_main_loop_unref>;
using Channel = Owned<GIOChannel, g_io_channel_unref>;

// A source, destroyed as well as released: it leaves its main context too.
inline void destroy_source(GSource *source)
{
    g_source_destroy(source);
    g_source_unref(source);
}
using Source = Owned<GSource, destroy_source>;

}  // namespace spokelet_test

#endif
