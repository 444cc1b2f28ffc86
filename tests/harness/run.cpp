#include "harness/run.h"

#include "harness/handles.h"
#include "suite_paths.h"

#include <glib.h>
#include <grp.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <utility>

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

// Runs in the child between fork and exec.  The program leads a process
// group of its own, which takes in whatever it starts, so that the run can
// stop them all.  A program that crashes leaves no core file in the test's
// directory.  Root may write anywhere, so a permission test as root drops
// to the conventional "nobody" ids.  Last, since a change of ids undoes
// it: on Linux the program dies with the test, should the test die first,
// as a terminal's Ctrl-C no longer reaches it.
// GLib's type for it hands it its data as a plain pointer.
// cppcheck-suppress constParameterCallback
void child_setup(gpointer data)
{
    const rlimit no_core = {0, 0};
    if (setpgid(0, 0) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) {
        _exit(127);
    }
    const bool unprivileged = *static_cast<const bool *>(data);
    if (unprivileged && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody_id) != 0 || setuid(nobody_id) != 0) {
            _exit(127);
        }
    }
#ifdef __linux__
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        _exit(127);
    }
#endif
}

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
    kill(-pid, SIGKILL);
}

// At the deadline the program's group is killed, whether the program still
// runs or only something it started still holds its streams.
gboolean on_deadline(gpointer data)
{
    auto *running = static_cast<Running *>(data);
    running->killed = true;
    kill_group(running->pid);
    running->stop_when_done();
    return G_SOURCE_REMOVE;
}

Source watch_stream(GMainContext *context, int fd, Stream *stream)
{
    const Channel channel(g_io_channel_unix_new(fd));
    g_io_channel_set_close_on_unref(channel.get(), TRUE);
    g_io_channel_set_encoding(channel.get(), nullptr, nullptr);
    g_io_channel_set_buffered(channel.get(), FALSE);
    Source source(g_io_create_watch(
        channel.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR | G_IO_NVAL)));
    g_source_set_callback(source.get(), source_func(read_stream), stream, nullptr);
    g_source_attach(source.get(), context);
    return source;
}

ExitStatus exit_status(const Running &running, int deadline_seconds)
{
    ExitStatus s;
    if (running.killed) {
        s.overran_seconds = deadline_seconds;
    }
    if (WIFEXITED(running.wait_status)) {
        s.code = WEXITSTATUS(running.wait_status);
    } else if (WIFSIGNALED(running.wait_status)) {
        s.signal = WTERMSIG(running.wait_status);
    }
    return s;
}

}  // namespace

Outcome run(const Spawn &spawn)
{
    const int deadline_seconds = scaled_seconds(spawn.deadline_seconds);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(spawn.exe.c_str()));
    if (!spawn.argv0.empty()) {
        argv.push_back(const_cast<char *>(spawn.argv0.c_str()));
    }
    std::transform(spawn.args.begin(), spawn.args.end(), std::back_inserter(argv),
                   [](const std::string &a) { return const_cast<char *>(a.c_str()); });
    argv.push_back(nullptr);

    Strings envp(g_get_environ());
    auto set = [&envp](const std::string &name, const std::string &value, gboolean overwrite) {
        envp.reset(g_environ_setenv(envp.release(), name.c_str(), value.c_str(), overwrite));
    };
#ifdef SPOKELET_SANITIZED
    // A sanitized build, which carries its own leak suppressions: a
    // sanitizer finding must not pass for the program's own status 1; and
    // GLib must allocate objects with malloc, or its slice allocator hides
    // a leaked one from the leak checker.
    set("LSAN_OPTIONS", "print_suppressions=0:exitcode=86", FALSE);
    set("G_SLICE", "always-malloc", FALSE);
#endif
    if (!spawn.unprivileged) {
        for (const auto &[name, value] : font_settings()) {
            set(name, value, TRUE);
        }
    } else {
        // The caller's fontconfig file, or the suite's, may lie in a folder
        // that only the caller can enter; another user gets the system's
        // own, which every user may read.
        set("FONTCONFIG_FILE", SPOKELET_SYSTEM_FONTCONFIG, TRUE);
    }
    for (const auto &[name, value] : spawn.env) {
        set(name, value, TRUE);
    }

    Running running;
    gint out_fd = -1;
    gint err_fd = -1;
    GError *failure = nullptr;
    const auto flags = static_cast<GSpawnFlags>(
        G_SPAWN_DO_NOT_REAP_CHILD |
        (spawn.argv0.empty() ? G_SPAWN_DEFAULT : G_SPAWN_FILE_AND_ARGV_ZERO));
    auto *setup_data = const_cast<bool *>(&spawn.unprivileged);
    if (!g_spawn_async_with_pipes(spawn.cwd.empty() ? nullptr : spawn.cwd.c_str(), argv.data(),
                                  envp.get(), flags, child_setup, setup_data, &running.pid, nullptr,
                                  &out_fd, &err_fd, &failure)) {
        const Error error(failure);
        throw std::runtime_error("cannot start " + spawn.exe + ": " + error->message);
    }

    {
        const MainContext context(g_main_context_new());
        g_main_context_push_thread_default(context.get());
        const MainLoop loop(g_main_loop_new(context.get(), FALSE));
        running.loop = loop.get();
        Stream out{&running, &running.out};
        Stream err{&running, &running.err};
        const std::array<Source, 4> sources = {
            watch_stream(context.get(), out_fd, &out),
            watch_stream(context.get(), err_fd, &err),
            Source(g_child_watch_source_new(running.pid)),
            Source(g_timeout_source_new(static_cast<guint>(deadline_seconds) * 1000U)),
        };
        g_source_set_callback(sources[2].get(), source_func(on_exit), &running, nullptr);
        g_source_attach(sources[2].get(), context.get());
        g_source_set_callback(sources[3].get(), on_deadline, &running, nullptr);
        g_source_attach(sources[3].get(), context.get());

        g_main_loop_run(loop.get());
        // Whatever the program left running without its streams goes too.
        kill_group(running.pid);
        g_main_context_pop_thread_default(context.get());
    }

    Outcome result;
    result.status = exit_status(running, deadline_seconds);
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

}  // namespace spokelet_test
