#include "support.h"

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#ifdef G_OS_UNIX
#include <grp.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

#ifdef SPOKELET_LSAN_SUPPRESSIONS
// A sanitized build: the picture tests lay the word out with Pango in this
// process too, and fontconfig's one-time caches are not leaks here either.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

namespace spokelet_test {

const char *program()
{
    return SPOKELET_PROGRAM;
}

std::string output_root()
{
    return SPOKELET_TEST_OUTPUT;
}

namespace {

#ifdef G_OS_UNIX
// Runs in the child between fork and exec.  Root may write anywhere, so a
// permission test as root drops to the conventional "nobody" ids first.
void drop_privileges(gpointer /*unused*/)
{
    if (geteuid() != 0) {
        return;
    }
    const gid_t nobody_gid = 65534;
    const uid_t nobody_uid = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(nobody_gid) != 0 || setuid(nobody_uid) != 0) {
        _exit(127);
    }
}
#endif

}  // namespace

const Env &font_settings()
{
    static const Env settings = [] {
        if (g_getenv("FONTCONFIG_FILE") != nullptr) {
            return Env{};
        }
        // A home of the suite's own, with nothing in it: fontconfig finds
        // no one's own configuration or fonts there.
        const std::string home = output_root() + "/home";
        fs::create_directories(home);
        return Env{{"FONTCONFIG_FILE", SPOKELET_FONTCONFIG},
                   {"HOME", home},
                   {"XDG_CONFIG_HOME", home + "/config"},
                   {"XDG_DATA_HOME", home + "/data"},
                   {"XDG_CACHE_HOME", home + "/cache"}};
    }();
    return settings;
}

void use_font_settings()
{
    for (const auto &[name, value] : font_settings()) {
        g_setenv(name.c_str(), value.c_str(), TRUE);
    }
}

Outcome run(const Spawn &spawn)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(spawn.exe.c_str()));
    if (!spawn.argv0.empty()) {
        argv.push_back(const_cast<char *>(spawn.argv0.c_str()));
    }
    std::transform(spawn.args.begin(), spawn.args.end(), std::back_inserter(argv),
                   [](const std::string &a) { return const_cast<char *>(a.c_str()); });
    argv.push_back(nullptr);

    gchar **envp = g_get_environ();
#ifdef SPOKELET_LSAN_SUPPRESSIONS
    // A sanitized build: the font library's one-time caches are not leaks;
    // a sanitizer finding must not pass for the program's own status 1;
    // and GLib must allocate objects with malloc, or its slice allocator
    // hides a leaked one from the leak checker.
    envp = g_environ_setenv(
        envp, "LSAN_OPTIONS",
        "suppressions=" SPOKELET_LSAN_SUPPRESSIONS ":print_suppressions=0:exitcode=86", FALSE);
    envp = g_environ_setenv(envp, "G_SLICE", "always-malloc", FALSE);
#endif
    if (!spawn.unprivileged) {
        for (const auto &[name, value] : font_settings()) {
            envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
        }
    }
    for (const auto &[name, value] : spawn.env) {
        envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
    }

    GSpawnChildSetupFunc setup = nullptr;
#ifdef G_OS_UNIX
    if (spawn.unprivileged) {
        setup = drop_privileges;
        // The other user may not be able to read a leak-suppression list
        // in the tester's tree; leaks are checked by every other run.
        envp = g_environ_setenv(envp, "LSAN_OPTIONS", "detect_leaks=0", TRUE);
    }
#endif

    gchar *out = nullptr;
    gchar *err = nullptr;
    gint wait_status = 0;
    GError *error = nullptr;
    const gboolean spawned =
        g_spawn_sync(spawn.cwd.empty() ? nullptr : spawn.cwd.c_str(), argv.data(), envp,
                     spawn.argv0.empty() ? G_SPAWN_DEFAULT : G_SPAWN_FILE_AND_ARGV_ZERO, setup,
                     nullptr, &out, &err, &wait_status, &error);
    g_strfreev(envp);
    if (!spawned) {
        std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot start " + spawn.exe + ": " + message);
    }

    Outcome result;
    result.out = out;
    result.err = err;
    g_free(out);
    g_free(err);

    if (g_spawn_check_wait_status(wait_status, &error)) {
        result.status = 0;
    } else {
        if (error->domain == G_SPAWN_EXIT_ERROR) {
            result.status = error->code;
        }
        g_error_free(error);
    }
    return result;
}

Outcome run_args(const std::vector<std::string> &args, const std::string &cwd)
{
    Spawn spawn;
    spawn.args = args;
    spawn.cwd = cwd;
    return run(spawn);
}

ScratchDir::ScratchDir(const std::string &parent)
{
    fs::create_directories(parent);
    std::string pattern = parent + "/XXXXXX";
    if (g_mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a directory in " + parent);
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    if (keep_) {
        return;
    }
    std::error_code ignored;
    // A test may have made parts of the tree read-only.
    for (const auto &entry : fs::recursive_directory_iterator(path_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

bool exists(const std::string &path)
{
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    std::transform(fs::directory_iterator(dir), fs::directory_iterator(), std::back_inserter(names),
                   [](const fs::directory_entry &e) { return e.path().filename().string(); });
    return names;
}

std::string read_file(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string bytes(contents, length);
    g_free(contents);
    return bytes;
}

void write_file(const std::string &path, const std::string &bytes)
{
    if (!g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                             nullptr)) {
        throw std::runtime_error("cannot write " + path);
    }
}

Image load_png(const std::string &path)
{
    Image image;
    cairo_surface_t *surface = cairo_image_surface_create_from_png(path.c_str());
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        image.error = cairo_status_to_string(status);
        cairo_surface_destroy(surface);
        return image;
    }

    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);

    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; y++) {
        const auto *row =
            reinterpret_cast<const uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < image.width; x++) {
            // cairo keeps native-endian premultiplied ARGB; a PNG without an
            // alpha channel comes back as RGB24, which is opaque.
            const uint32_t v = row[x];
            Pixel p;
            p.a = format == CAIRO_FORMAT_RGB24 ? 255 : static_cast<int>(v >> 24);
            p.r = static_cast<int>((v >> 16) & 0xff);
            p.g = static_cast<int>((v >> 8) & 0xff);
            p.b = static_cast<int>(v & 0xff);
            if (p.a != 0 && p.a != 255) {
                p.r = (p.r * 255 + p.a / 2) / p.a;
                p.g = (p.g * 255 + p.a / 2) / p.a;
                p.b = (p.b * 255 + p.a / 2) / p.a;
            }
            image.pixels.push_back(p);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

cairo_surface_t *image_surface(const Image &image)
{
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; y++) {
        auto *row = reinterpret_cast<uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            row[x] = static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 |
                     static_cast<uint32_t>(p.b);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void save_png(const Image &image, const std::string &path)
{
    cairo_surface_t *surface = image_surface(image);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
}

}  // namespace spokelet_test
