#include "run.h"

#include "files.h"
#include "font_settings.h"
#include "wheel_model.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>

#ifdef G_OS_UNIX
#include <grp.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif
#ifdef G_OS_WIN32
#include <windows.h>
#endif

namespace spokelet_test {

const char *program()
{
    return SPOKELET_PROGRAM;
}

std::ostream &operator<<(std::ostream &out, const ExitStatus &s)
{
    if (s.exited_but_overran()) {
        out << "exit status " << s.code << ", but what it started still held its streams after "
            << s.overran_seconds << " s, and was killed";
    } else if (s.overran_seconds > 0) {
        out << "still running after " << s.overran_seconds << " s, and killed";
    } else if (s.signal != 0) {
        out << "killed by signal " << s.signal << ", " << g_strsignal(s.signal);
    } else {
        out << "exit status " << s.code;
    }
    return out;
}

namespace {

#ifdef G_OS_UNIX
// Runs in the child between fork and exec.  The program leads a process
// group of its own, which takes in whatever it starts, so that the run can
// stop them all.  A program that crashes leaves no core file in the test's
// directory.  Root may write anywhere, so a permission test as root drops
// to the conventional "nobody" ids.  Last, since a change of ids undoes
// it: on Linux the program dies with the test, should the test die first,
// as a terminal's Ctrl-C no longer reaches it.
void child_setup(gpointer data)
{
    const rlimit no_core = {0, 0};
    if (setpgid(0, 0) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) {
        _exit(127);
    }
    const bool unprivileged = *static_cast<const bool *>(data);
    if (unprivileged && geteuid() == 0) {
        const gid_t nobody_gid = 65534;
        const uid_t nobody_uid = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody_gid) != 0 || setuid(nobody_uid) != 0) {
            _exit(127);
        }
    }
#ifdef __linux__
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        _exit(127);
    }
#endif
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

// Kills the program's process group: the program, if it still runs, and
// whatever it started.  A group's id is not handed out again while any
// process is in the group, and the kernel gives a process id again only
// once it has gone through all the others, so this reaches no one else
// even after the program has ended.
void kill_group(GPid pid)
{
#ifdef G_OS_UNIX
    kill(-pid, SIGKILL);
#else
    (void)pid;
#endif
}

// At the deadline the program's group is killed, whether the program still
// runs or only something it started still holds its streams.
gboolean on_deadline(gpointer data)
{
    auto *running = static_cast<Running *>(data);
    running->killed = true;
#ifdef G_OS_UNIX
    kill_group(running->pid);
#elif defined(G_OS_WIN32)
    if (!running->ended) {
        TerminateProcess(running->pid, 1);
    }
#endif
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
        s.overran_seconds = deadline_seconds;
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
        g_timeout_source_new(static_cast<guint>(spawn.deadline_seconds) * 1000U),
    };
    g_source_set_callback(sources[2], source_func(on_exit), &running, nullptr);
    g_source_attach(sources[2], context);
    g_source_set_callback(sources[3], on_deadline, &running, nullptr);
    g_source_attach(sources[3], context);

    g_main_loop_run(running.loop);
    // Whatever the program left running without its streams goes too.
    kill_group(running.pid);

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

Spawn stand_in(const std::vector<std::string> &args)
{
    Spawn spawn;
    spawn.exe = SPOKELET_STAND_IN;
    spawn.args = args;
    return spawn;
}

PictureRun run_for_picture(const Spawn &spawn, const std::string &path)
{
    PictureRun d;
    d.run = run(spawn);
    const bool left_file = exists(path);
    if (left_file) {
        d.picture = load_png(path);
    }
    std::ostringstream why;
    if (d.run.status.exited_but_overran()) {
        why << "the run of the program did not end: " << d.run.status;
    } else if (d.run.status != 0) {
        why << "the program did not draw the picture: " << d.run.status;
        if (!d.run.err.empty()) {
            std::string err = d.run.err;
            if (err.back() == '\n') {
                err.pop_back();
            }
            why << "; standard error: " << err;
        }
    } else if (!left_file) {
        why << "the program exited with status 0 but left no file at " << path;
    } else if (!d.picture.error.empty()) {
        std::error_code ignored;
        why << "the picture cannot be read as a PNG: " << d.picture.error << " ("
            << std::filesystem::file_size(path, ignored) << " bytes at " << path << ")";
    } else if (d.picture.width != canvas_size || d.picture.height != canvas_size) {
        why << "the picture is " << d.picture.width << " \u00d7 " << d.picture.height
            << " pixels, not " << canvas_size << " \u00d7 " << canvas_size;
    }
    d.unjudgeable = why.str();
    return d;
}

}  // namespace spokelet_test
