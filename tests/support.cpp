#include "support.h"

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <stdexcept>

#ifdef G_OS_UNIX
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif
#ifdef G_OS_WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace spokelet_test {

const char *program()
{
    return SPOKELET_PROGRAM;
}

std::string output_root()
{
    return SPOKELET_TEST_OUTPUT;
}

std::ostream &operator<<(std::ostream &out, const ExitStatus &s)
{
    if (s.overran > 0) {
        out << "still running after " << s.overran << " s, and killed";
    } else if (s.signal != 0) {
        out << "killed by signal " << s.signal << ", " << g_strsignal(s.signal);
    } else {
        out << "exit status " << s.code;
    }
    return out;
}

namespace {

#ifdef G_OS_UNIX
// Runs in the child between fork and exec.  A program that crashes leaves
// no core file in the test's directory.  Root may write anywhere, so a
// permission test as root drops to the conventional "nobody" ids first.
void child_setup(gpointer data)
{
    const rlimit no_core = {0, 0};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0) {
        _exit(127);
    }
    const bool unprivileged = *static_cast<const bool *>(data);
    if (!unprivileged || geteuid() != 0) {
        return;
    }
    const gid_t nobody_gid = 65534;
    const uid_t nobody_uid = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(nobody_gid) != 0 || setuid(nobody_uid) != 0) {
        _exit(127);
    }
}
#endif

// A program being run: what it has written so far, and whether it has
// ended.  A main loop of the run's own gathers both streams and the exit
// status, and stops at the deadline.
struct Running {
    GMainLoop *loop = nullptr;
    GPid pid{};
    std::string out;  // what it wrote on standard output
    std::string err;  // and on standard error
    int open_streams = 2;
    bool ended = false;
    gint wait_status = 0;
    bool killed = false;

    // Done once the program has ended and both streams are closed; once it
    // was killed, whatever may still hold its streams is not waited for.
    void stop_when_done() const
    {
        if (ended && (open_streams == 0 || killed)) {
            g_main_loop_quit(loop);
        }
    }
};

// GLib calls each kind of source's callback with a signature of its own,
// and takes it as a GSourceFunc; through void (*)() the cast says so.
template <typename Callback>
GSourceFunc source_func(Callback *callback)
{
    return reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(callback));
}

struct Stream {
    Running *running;
    std::string *bytes;
};

gboolean read_stream(GIOChannel *channel, GIOCondition /*condition*/, gpointer data)
{
    auto *stream = static_cast<Stream *>(data);
    std::array<char, 4096> buffer{};
    gsize got = 0;
    const GIOStatus status =
        g_io_channel_read_chars(channel, buffer.data(), buffer.size(), &got, nullptr);
    stream->bytes->append(buffer.data(), got);
    if (status == G_IO_STATUS_NORMAL || status == G_IO_STATUS_AGAIN) {
        return G_SOURCE_CONTINUE;
    }
    stream->running->open_streams--;
    stream->running->stop_when_done();
    return G_SOURCE_REMOVE;
}

void on_exit(GPid pid, gint wait_status, gpointer data)
{
    auto *running = static_cast<Running *>(data);
    running->ended = true;
    running->wait_status = wait_status;
    g_spawn_close_pid(pid);
    running->stop_when_done();
}

// The program is killed, unless it has ended and only something it started
// still holds its streams: its process id may belong to another by now.
gboolean on_deadline(gpointer data)
{
    auto *running = static_cast<Running *>(data);
    running->killed = true;
    if (!running->ended) {
#ifdef G_OS_UNIX
        kill(running->pid, SIGKILL);
#elif defined(G_OS_WIN32)
        TerminateProcess(running->pid, 1);
#endif
    }
    running->stop_when_done();
    return G_SOURCE_REMOVE;
}

GSource *watch_stream(GMainContext *context, int fd, Stream *stream)
{
#ifdef G_OS_WIN32
    GIOChannel *channel = g_io_channel_win32_new_fd(fd);
#else
    GIOChannel *channel = g_io_channel_unix_new(fd);
#endif
    g_io_channel_set_close_on_unref(channel, TRUE);
    g_io_channel_set_encoding(channel, nullptr, nullptr);
    g_io_channel_set_buffered(channel, FALSE);
    GSource *source = g_io_create_watch(
        channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR | G_IO_NVAL));
    g_source_set_callback(source, source_func(read_stream), stream, nullptr);
    g_source_attach(source, context);
    g_io_channel_unref(channel);
    return source;
}

ExitStatus exit_status(const Running &running, int deadline_seconds)
{
    ExitStatus s;
    if (running.killed) {
        s.overran = deadline_seconds;
    }
#ifdef G_OS_UNIX
    if (WIFEXITED(running.wait_status)) {
        s.code = WEXITSTATUS(running.wait_status);
    } else if (WIFSIGNALED(running.wait_status)) {
        s.signal = WTERMSIG(running.wait_status);
    }
#else
    s.code = running.wait_status;
#endif
    return s;
}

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
#ifdef SPOKELET_SANITIZED
    // A sanitized build, which carries its own leak suppressions: a
    // sanitizer finding must not pass for the program's own status 1; and
    // GLib must allocate objects with malloc, or its slice allocator hides
    // a leaked one from the leak checker.
    envp = g_environ_setenv(envp, "LSAN_OPTIONS", "print_suppressions=0:exitcode=86", FALSE);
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

#ifdef G_OS_UNIX
    GSpawnChildSetupFunc setup = child_setup;
    auto *setup_data = const_cast<bool *>(&spawn.unprivileged);
#else
    GSpawnChildSetupFunc setup = nullptr;
    bool *setup_data = nullptr;
#endif

    Running running;
    gint out_fd = -1;
    gint err_fd = -1;
    GError *error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(
        G_SPAWN_DO_NOT_REAP_CHILD |
        (spawn.argv0.empty() ? G_SPAWN_DEFAULT : G_SPAWN_FILE_AND_ARGV_ZERO));
    const gboolean spawned = g_spawn_async_with_pipes(
        spawn.cwd.empty() ? nullptr : spawn.cwd.c_str(), argv.data(), envp, flags, setup,
        setup_data, &running.pid, nullptr, &out_fd, &err_fd, &error);
    g_strfreev(envp);
    if (!spawned) {
        std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot start " + spawn.exe + ": " + message);
    }

    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    running.loop = g_main_loop_new(context, FALSE);
    Stream out{&running, &running.out};
    Stream err{&running, &running.err};
    std::array<GSource *, 4> sources = {
        watch_stream(context, out_fd, &out),
        watch_stream(context, err_fd, &err),
        g_child_watch_source_new(running.pid),
        g_timeout_source_new_seconds(static_cast<guint>(spawn.deadline_seconds)),
    };
    g_source_set_callback(sources[2], source_func(on_exit), &running, nullptr);
    g_source_attach(sources[2], context);
    g_source_set_callback(sources[3], on_deadline, &running, nullptr);
    g_source_attach(sources[3], context);

    g_main_loop_run(running.loop);

    for (GSource *source : sources) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    g_main_loop_unref(running.loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);

    Outcome result;
    result.status = exit_status(running, spawn.deadline_seconds);
    result.out = std::move(running.out);
    result.err = std::move(running.err);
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
    cairo_surface_t *loaded = cairo_image_surface_create_from_png(path.c_str());
    cairo_status_t status = cairo_surface_status(loaded);
    if (status != CAIRO_STATUS_SUCCESS) {
        image.error = cairo_status_to_string(status);
        cairo_surface_destroy(loaded);
        return image;
    }

    // cairo reads a PNG into whichever of its formats fits (16 bits a
    // component, for instance, where it can); copied onto an ARGB32
    // surface, every one reads alike.
    const int width = cairo_image_surface_get_width(loaded);
    const int height = cairo_image_surface_get_height(loaded);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, loaded, 0.0, 0.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(loaded);
    cairo_surface_flush(surface);
    status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        image.error = cairo_status_to_string(status);
        cairo_surface_destroy(surface);
        return image;
    }

    image.width = width;
    image.height = height;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; y++) {
        const auto *row =
            reinterpret_cast<const uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < width; x++) {
            // Native-endian premultiplied ARGB.
            const uint32_t v = row[x];
            Pixel p;
            p.a = static_cast<int>(v >> 24);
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
