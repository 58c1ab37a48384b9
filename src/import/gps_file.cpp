/*
 * gps_file.cpp - GPS files converted by kestrim-import, in a private folder.
 *
 * A file is read as it is when a line near its start begins with D=, when
 * it is named .track, when its first bytes are those of a format the
 * viewer reads natively (gps_reader.h), or when it is no regular file (the
 * reader then says what it is).  Any other file, and any file whose
 * format the user names, goes to
 * "kestrim-import --porcelain", which tells its kind from its content or
 * its name and converts it; when it cannot tell the kind (status 3) the
 * file is read as a track, as the viewer always has.
 *
 * The viewer does not start the converter itself: it starts a watcher,
 * which runs the converter in a process group of its own, reports how it
 * ended, and then waits for the viewer to let go of the folder.  When the
 * viewer ends first, however it ends (KILL included: the watcher asks for
 * a signal at its death, and sees the end of the socket between them), the
 * watcher ends the converter's group and removes the folder.  The
 * converter's output and errors come to the viewer through pipes, so that
 * what it says reaches the viewer even when the disk is full.
 *
 * Once the converter has ended, the viewer opens the track it wrote,
 * removes the folder and reads the track through the open descriptor
 * (/proc/self/fd/N): nothing is left on disk from then on, whatever ends
 * the viewer.  A track holding fewer fix lines than the converter said
 * was cut short (a full disk), and is refused.
 *
 * The files of a set may be converted side by side: convert_ahead()
 * starts a file's conversion before its turn, kept aside with its own
 * folder and watcher; when its turn comes, open_gps_file() takes it up
 * and goes on as with one it started itself.  While it waits for one, it
 * keeps reading what the others say, so that none of them stops on a full
 * pipe.
 *
 * Entry points: open_gps_file(), forget_gps_file(), conversion_time_limit(),
 * convert_ahead(), forget_conversions_ahead().
 */
#include "gps_file.h"

#include "../base/child_process.h"
#include "../base/clock.h"
#include "../base/messages.h"
#include "../base/terminal_progress.h"
#include "../base/text_format.h"
#include "../track/gps_reader.h"
#include "../track/track_reader.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <utility>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

static const char TRACK_EXTENSION[] = ".track";
static const char CONVERTER[] = "kestrim-import";
static const char CONVERTER_PREFIX[] = "kestrim-import: ";
static const char WARNING_PREFIX[] = "kestrim-import: warning: ";
static const double BASE_SECONDS = 30.0;     /* the conversion's time limit ... */
static const double SECONDS_PER_MB = 2.0;    /* ... what each megabyte adds to it ... */
static const double CEILING_SECONDS = 600.0; /* ... and the most it can be */
enum {
    UNKNOWN_KIND_STATUS = 3,
    NOT_RUN_STATUS = 127,
    POLL_MS = 20,
    CONVERTER_GRACE_MS = 2000, /* the watcher's, between TERM and KILL of the converter */
    WATCHER_GRACE_MS = 3000,   /* the viewer's, for the watcher to do that and go */
    KEPT_OUTPUT_BYTES = 64 * 1024,
    COUNT_CHUNK_BYTES = 64 * 1024,
};

/* What the watcher tells the viewer when the converter has ended. */
struct ConverterEnd {
    int status;     /* as waitpid() gives it */
    int exec_error; /* errno when the converter could not be run; 0 when it ran */
};

/* A conversion under way, on the viewer's side. */
struct Conversion {
    pid_t watcher;      /* -1 when none runs */
    int link;           /* the viewer's end of the socket to the watcher; -1 once let go */
    int out, err;       /* the converter's output and errors, read as they come; -1 at their end */
    std::string said;   /* what came on its output */
    std::string errors; /* and on its errors */
};

static std::string temp_root;       /* $TMPDIR, or /tmp */
static std::string private_folder;  /* of the conversion; empty when none */
static std::string converted_track; /* the track written there */
static Conversion conversion = {-1, -1, -1, -1, "", ""};
static int converted_fd = -1;                  /* the conversion, open, once its folder is gone */
static char converted_path[32];                /* /proc/self/fd/N of it, for the reader */
static volatile sig_atomic_t interruption = 0; /* a signal that came during the conversion */

/* A conversion started before its file's turn, with its own folder. */
struct AheadConversion {
    std::string path;   /* the file converted */
    std::string format; /* the format named for it; "" when none */
    bool format_named;
    std::string folder, track; /* as private_folder and converted_track */
    Conversion conversion;
    double started; /* monotonic_seconds() when it started */
};

static std::vector<AheadConversion> ahead; /* in the order they started */

double conversion_time_limit(long long bytes)
{
    double limit = BASE_SECONDS + SECONDS_PER_MB * (static_cast<double>(bytes) / 1e6);
    return limit < CEILING_SECONDS ? limit : CEILING_SECONDS;
}

static bool named_as_track(const char* path)
{
    size_t length = strlen(path), extension = sizeof TRACK_EXTENSION - 1;
    return length >= extension && strcasecmp(path + length - extension, TRACK_EXTENSION) == 0;
}

enum Reading { READ_AS_TRACK, ASK_THE_CONVERTER };

/* Whether the file is read as it is (a track, or a GPS file read natively)
   without asking the converter. */
static Reading how_to_read(const char* path)
{
    if (named_as_track(path))
        return READ_AS_TRACK;
    struct stat file;
    if (stat(path, &file) != 0)
        return ASK_THE_CONVERTER;
    if (!S_ISREG(file.st_mode))
        return READ_AS_TRACK; /* the reader refuses it, saying what it is */
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ASK_THE_CONVERTER;
    static char start[GPS_KIND_BYTES];
    ssize_t got = 0, n = 0;
    while (got < GPS_KIND_BYTES && (n = read(fd, start + got, GPS_KIND_BYTES - got)) > 0)
        got += n;
    close(fd);
    if (n < 0)
        return READ_AS_TRACK; /* the reader reports the failed read */
    size_t size = static_cast<size_t>(got);
    return starts_like_a_track(start, size) || native_format_of(start, size) != nullptr
               ? READ_AS_TRACK
               : ASK_THE_CONVERTER;
}

/* kestrim-import beside the running viewer, as it is installed; else on PATH. */
static std::string converter_path()
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        std::string beside = self;
        beside = beside.substr(0, beside.rfind('/') + 1) + CONVERTER;
        if (access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    return CONVERTER;
}

static void remember_interruption(int signal_number)
{
    interruption = signal_number;
}

static void catch_interruptions(void (*handler)(int))
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal_number, &action, nullptr);
}

/* ------------------------------------------------------------ the folder */

/* The folder and all in it: the converter keeps its own temporary files
   there too (it is given the folder as TMPDIR), even when it is killed.
   System calls alone, no allocation: the watcher calls it too. */
static void remove_folder(const char* folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(8) char entries[4096];
    long got;
    /* Reading on from where the last batch ended, past the names removed. */
    while ((got = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
        for (long at = 0; at < got;) {
            unsigned short length;
            memcpy(&length, entries + at + 16, sizeof length); /* d_reclen */
            const char* name = entries + at + 19;              /* d_name */
            if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && unlinkat(fd, name, 0) != 0 &&
                errno == EISDIR)
                unlinkat(fd, name, AT_REMOVEDIR);
            at += length;
        }
    }
    close(fd);
    rmdir(folder);
}

static void remove_private_folder()
{
    if (private_folder.empty())
        return;
    remove_folder(private_folder.c_str());
    private_folder.clear();
    converted_track.clear();
}

static bool make_private_folder()
{
    const char* tmp = getenv("TMPDIR");
    temp_root = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string pattern = temp_root + "/kestrim-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        return false;
    private_folder = pattern;
    converted_track = private_folder + "/converted.track";
    return true;
}

/* ------------------------------------------------------------ the watcher's side */

/* All the watcher and the converter need, made before the fork: after it
   they only make system calls. */
struct Launch {
    pid_t viewer;
    const char* folder;
    const char* program;
    char* const* argv;
    char* const* envp;
    int link;           /* the watcher's end of the socket */
    int out[2], err[2]; /* the pipes of the converter's output and errors */
};

static long long milliseconds_now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000ll + now.tv_nsec / 1000000;
}

enum { LINK_FD = 3, OUT_FD = 4, ERR_FD = 5 }; /* the watcher's files */

/* In the watcher: /dev/null as 0 to 2, the socket and the pipes' write
   ends as LINK_FD, OUT_FD and ERR_FD, and nothing else of the viewer's (its
   standard output stays the viewer's, however long the watcher lives). */
static bool keep_own_files_alone(const Launch& launch)
{
    int link = fcntl(launch.link, F_DUPFD_CLOEXEC, 10);
    int out = fcntl(launch.out[1], F_DUPFD_CLOEXEC, 10);
    int err = fcntl(launch.err[1], F_DUPFD_CLOEXEC, 10);
    int none = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (link < 0 || out < 0 || err < 0 || none < 0)
        return false;
    for (int fd = 0; fd < 3; ++fd)
        if (dup2(none, fd) < 0)
            return false;
    return dup3(link, LINK_FD, O_CLOEXEC) >= 0 && dup3(out, OUT_FD, O_CLOEXEC) >= 0 &&
           dup3(err, ERR_FD, O_CLOEXEC) >= 0 && close_range(ERR_FD + 1, ~0U, 0) == 0;
}

/* In the converter's process: its own group, its output and errors into
   the pipes, then kestrim-import.  When it cannot be run, why goes into
   exec_end. */
[[noreturn]] static void run_converter(const Launch& launch, const sigset_t& mask, int exec_end)
{
    setpgid(0, 0);
    if (dup2(OUT_FD, 1) >= 0 && dup2(ERR_FD, 2) >= 0) {
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            signal(signal_number, SIG_DFL);
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        execvpe(launch.program, launch.argv, launch.envp);
    }
    int error = errno;
    (void)!write(exec_end, &error, sizeof error);
    _exit(NOT_RUN_STATUS);
}

/* True once the converter has ended, not yet reaped. */
static bool has_ended(pid_t converter)
{
    siginfo_t info;
    info.si_pid = 0;
    return waitid(P_PID, converter, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == converter;
}

/* Whatever of the converter's group is left, ended, and the converter reaped. */
static int reap_converter(pid_t converter)
{
    kill(-converter, SIGKILL); /* not yet reaped: the group's number is still its own */
    int status = 0;
    while (waitpid(converter, &status, 0) < 0 && errno == EINTR)
        continue;
    return status;
}

/* The next signal the watcher waits for: 0 when none came within ms. */
static int next_signal(int signals, int ms)
{
    pollfd ready = {signals, POLLIN, 0};
    if (poll(&ready, 1, ms) <= 0)
        return 0;
    signalfd_siginfo info;
    return read(signals, &info, sizeof info) == sizeof info ? static_cast<int>(info.ssi_signo) : 0;
}

/* Waits for the converter to end (true, *status set), or for the viewer to
   go or ask the end of the conversion by a signal (false, the converter
   stopped). */
static bool watch_converter(pid_t converter, int signals, int link, int* status)
{
    for (;;) {
        pollfd ready[2] = {{signals, POLLIN, 0}, {link, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0)
            continue;
        if (ready[1].revents != 0)
            break; /* the viewer is gone: it says nothing before the end */
        int signal_number = next_signal(signals, 0);
        if (signal_number == SIGCHLD && has_ended(converter)) {
            *status = reap_converter(converter);
            return true;
        }
        if (signal_number != 0 && signal_number != SIGCHLD)
            break;
    }
    /* TERM to the converter's group: kestrim-import then stops gpsbabel
       and removes its files. */
    stop_child(converter, CONVERTER_GRACE_MS, STOP_GROUP);
    return false;
}

/* Until the viewer closes its end of the socket (it has let go of the
   folder, or it has ended) or a signal says to stop. */
static void wait_for_release(int signals, int link)
{
    for (;;) {
        pollfd ready[2] = {{signals, POLLIN, 0}, {link, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0)
            continue;
        char byte;
        if (ready[1].revents != 0 && read(link, &byte, 1) <= 0)
            return;
        int signal_number = next_signal(signals, 0);
        if (signal_number != 0 && signal_number != SIGCHLD)
            return;
    }
}

/* In the watcher's process, the viewer's child: the converter as its own
   child, then the folder removed once the viewer lets go of it or ends.
   The viewer is forked from its main thread, which lives as long as the
   viewer: the death signal comes when the viewer ends. */
[[noreturn]] static void run_watcher(const Launch& launch)
{
    sigset_t watched, before;
    sigemptyset(&watched);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&watched, signal_number);
    /* Blocked before the death signal is asked for: from now on it waits
       to be read, whenever it comes. */
    sigprocmask(SIG_BLOCK, &watched, &before);
    signal(SIGCHLD, SIG_DFL); /* an ignored SIGCHLD would reap the converter unseen */
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != launch.viewer) {
        remove_folder(launch.folder);
        _exit(1);
    }
    setpgid(0, 0); /* a Ctrl-C on the terminal is for the viewer alone */
    ConverterEnd end = {NOT_RUN_STATUS << 8, 0};
    if (!keep_own_files_alone(launch)) {
        end.exec_error = errno;
        (void)!write(launch.link, &end, sizeof end);
        remove_folder(launch.folder);
        _exit(1);
    }
    int signals = signalfd(-1, &watched, SFD_CLOEXEC);
    int exec_pipe[2] = {-1, -1};
    pid_t converter = -1;
    if (signals < 0 || pipe2(exec_pipe, O_CLOEXEC) != 0 || (converter = fork()) < 0)
        end.exec_error = errno;
    if (converter == 0)
        run_converter(launch, before, exec_pipe[1]);
    close(exec_pipe[1]);
    close(OUT_FD);
    close(ERR_FD);
    if (converter > 0) {
        setpgid(converter, converter);
        int error = 0;
        ssize_t n;
        while ((n = read(exec_pipe[0], &error, sizeof error)) < 0 && errno == EINTR)
            continue;
        if (n == sizeof error)
            end.exec_error = error;
        if (!watch_converter(converter, signals, LINK_FD, &end.status)) {
            remove_folder(launch.folder);
            _exit(0);
        }
    }
    (void)!write(LINK_FD, &end, sizeof end);
    wait_for_release(signals, LINK_FD);
    remove_folder(launch.folder);
    _exit(0);
}

/* ------------------------------------------------------------ the viewer's side */

/* The environment of the viewer with TMPDIR the private folder. */
static std::vector<char*> converter_environment(const std::string& tmpdir)
{
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (strncmp(*entry, "TMPDIR=", 7) != 0)
            env.push_back(*entry);
    env.push_back(const_cast<char*>(tmpdir.c_str()));
    env.push_back(nullptr);
    return env;
}

static void close_if_open(int* fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

/* Starts the watcher, which starts the converter; false, errno set, when
   it cannot. */
static bool start_conversion(const std::string& program, const char* path, const char* format)
{
    Conversion& c = conversion;
    std::string output = converted_track, tmpdir = "TMPDIR=" + private_folder;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>("--porcelain")};
    if (format != nullptr) {
        argv.push_back(const_cast<char*>("-f"));
        argv.push_back(const_cast<char*>(format));
    }
    for (const char* word : {"-o", output.c_str(), "--", path})
        argv.push_back(const_cast<char*>(word));
    argv.push_back(nullptr);
    std::vector<char*> envp = converter_environment(tmpdir);
    int link[2], out[2], err[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0)
        return false;
    c.link = link[0];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    c.out = out[0];
    if (pipe2(err, O_CLOEXEC) != 0) {
        int error = errno;
        close(out[1]);
        errno = error;
        return false;
    }
    c.err = err[0];
    fcntl(c.out, F_SETFL, O_NONBLOCK);
    fcntl(c.err, F_SETFL, O_NONBLOCK);
    Launch launch = {getpid(), private_folder.c_str(), program.c_str(), argv.data(), envp.data(),
                     link[1],  {out[0], out[1]},       {err[0], err[1]}};
    fflush(stdout); /* the child must not write the viewer's buffer again */
    pid_t child = fork();
    if (child == 0)
        run_watcher(launch);
    int error = errno;
    close(link[1]);
    close(out[1]);
    close(err[1]);
    if (child < 0) {
        errno = error;
        return false;
    }
    setpgid(child, child);
    c.watcher = child;
    return true;
}

/* What has come on fd so far, kept up to KEPT_OUTPUT_BYTES; fd is closed
   and -1 at its end. */
static void take_output(int* fd, std::string* kept)
{
    char chunk[4096];
    while (*fd >= 0) {
        ssize_t got = read(*fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0) {
            close_if_open(fd);
            return;
        }
        size_t room = kept->size() < KEPT_OUTPUT_BYTES ? KEPT_OUTPUT_BYTES - kept->size() : 0;
        kept->append(chunk, static_cast<size_t>(got) < room ? static_cast<size_t>(got) : room);
    }
}

/* Waits up to ms for the watcher to end; true when it has, and is reaped. */
static bool reap_watcher(int ms, int* status)
{
    long long deadline = milliseconds_now() + ms;
    for (;;) {
        pid_t done = waitpid(conversion.watcher, status, WNOHANG);
        if (done == conversion.watcher || (done < 0 && errno != EINTR))
            break;
        if (milliseconds_now() > deadline)
            return false;
        usleep(POLL_MS * 1000);
    }
    conversion.watcher = -1;
    return true;
}

/* The watcher ends the converter and removes the folder; KILL to it when
   it has not within its grace. */
static void end_watcher()
{
    if (conversion.watcher < 0)
        return;
    stop_child(conversion.watcher, WATCHER_GRACE_MS, STOP_CHILD);
    conversion.watcher = -1;
}

/* The viewer is done with the folder: the watcher removes it, and so does
   the viewer, in case the watcher is gone. */
static void let_go_of_conversion()
{
    close_if_open(&conversion.link);
    close_if_open(&conversion.out);
    close_if_open(&conversion.err);
    if (conversion.watcher >= 0) {
        int status;
        if (!reap_watcher(WATCHER_GRACE_MS, &status))
            end_watcher();
    }
    remove_private_folder();
}

/* How the converter ended, from the watcher; true when it has said.  A
   watcher that ended without a word (killed) gives its own end. */
static bool converter_ended(ConverterEnd* end)
{
    ssize_t got = read(conversion.link, end, sizeof *end);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return false;
    if (got == sizeof *end)
        return true;
    end->exec_error = 0;
    end->status = NOT_RUN_STATUS << 8;
    reap_watcher(WATCHER_GRACE_MS, &end->status);
    return true;
}

enum Outcome { ENDED, TIMED_OUT };

/* "converting walk.gpx with gpsbabel: 3.4 s" on the terminal, once the
   conversion has lasted long enough for anyone to wonder. */
static void show_conversion_time(const char* path, double started, double now)
{
    if (now - started < TERMINAL_LINE_AFTER_SECONDS)
        return;
    const char* name = strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    char text[80];
    snprintf(text, sizeof text, "converting %.40s with gpsbabel: %.1f s", name, now - started);
    show_terminal_line(text, now);
}

/* A signal to the viewer during the conversion: the watcher ends the
   converter, the folder goes, and the viewer ends by that signal. */
[[noreturn]] static void end_by_interruption(int signal_number)
{
    erase_terminal_line();
    end_watcher();
    remove_private_folder();
    for (AheadConversion& other : ahead) {
        if (other.conversion.watcher >= 0)
            stop_child(other.conversion.watcher, WATCHER_GRACE_MS, STOP_CHILD);
        remove_folder(other.folder.c_str());
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    _exit(128 + signal_number);
}

/* Waits for the converter within the time limit, gathering what it says
   and showing the time so far on the terminal. */
static Outcome wait_for_converter(const char* path, double started, double limit, ConverterEnd* end)
{
    Conversion& c = conversion;
    double deadline = started + limit;
    for (;;) {
        pollfd ready[3] = {{c.link, POLLIN, 0}, {c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
        poll(ready, 3, POLL_MS);
        take_output(&c.out, &c.said);
        take_output(&c.err, &c.errors);
        for (AheadConversion& other : ahead) {
            take_output(&other.conversion.out, &other.conversion.said);
            take_output(&other.conversion.err, &other.conversion.errors);
        }
        if (ready[0].revents != 0 && converter_ended(end))
            break;
        double now = monotonic_seconds();
        show_conversion_time(path, started, now);
        if (interruption != 0)
            end_by_interruption(interruption);
        if (now > deadline) {
            erase_terminal_line();
            end_watcher();
            return TIMED_OUT;
        }
    }
    erase_terminal_line();
    take_output(&c.out, &c.said); /* what it wrote before it ended is in the pipes */
    take_output(&c.err, &c.errors);
    return ENDED;
}

/* ------------------------------------------------------------ what it said */

static std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

static bool begins_with(const std::string& text, const char* start)
{
    return text.compare(0, strlen(start), start) == 0;
}

/* The converter's reason: its first line that is no warning, without its
   name in front; else the first line any other program wrote. */
static std::string reason_given(const std::string& errors)
{
    std::string other;
    for (const std::string& line : lines_of(errors)) {
        if (line.empty() || begins_with(line, WARNING_PREFIX))
            continue;
        if (begins_with(line, CONVERTER_PREFIX))
            return line.substr(sizeof CONVERTER_PREFIX - 1);
        if (other.empty())
            other = line;
    }
    return other;
}

/* Its "FORMAT<TAB>KIND<TAB>FIXES" line (the fields apart by spaces, as
   once, where no tab is); false when the line is not one. */
static bool read_said_line(const std::string& said, std::string* kind, long long* fixes)
{
    std::vector<std::string> lines = lines_of(said);
    std::string line = lines.empty() ? "" : lines[0];
    char separator = line.find('\t') != std::string::npos ? '\t' : ' ';
    std::vector<std::string> fields;
    size_t from = 0;
    while (from <= line.size()) {
        size_t end = line.find(separator, from);
        if (end == std::string::npos)
            end = line.size();
        if (end > from || separator == '\t')
            fields.push_back(line.substr(from, end - from));
        from = end + 1;
    }
    if (fields.size() != 3 || fields[1].empty() || fields[2].empty() ||
        fields[2].find_first_not_of("0123456789") != std::string::npos || fields[2].size() > 18)
        return false;
    *kind = fields[1];
    *fixes = atoll(fields[2].c_str());
    return true;
}

/* Lines of the track whose first character but white space is D: the fix
   lines the reader takes, sound or not.  -1 when the read fails. */
static long long count_fix_lines(int fd)
{
    static char chunk[COUNT_CHUNK_BYTES];
    long long lines = 0;
    bool line_start = true;
    off_t at = 0;
    for (;;) {
        ssize_t got = pread(fd, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            return lines;
        at += got;
        for (ssize_t i = 0; i < got; ++i) {
            char c = chunk[i];
            if (c == '\n' || c == '\r')
                line_start = true;
            else if (line_start && c != ' ' && c != '\t' && c != '\f' && c != '\v') {
                lines += c == 'D';
                line_start = false;
            }
        }
    }
}

/* ------------------------------------------------------------ opening */

static bool fail(const char* path, const std::string& reason)
{
    let_go_of_conversion();
    close_if_open(&converted_fd);
    say("kestrim: cannot open %s: %s\n", path, reason.c_str());
    return false;
}

static bool fail_with_errno(const char* path, const std::string& what)
{
    return fail(path, what + ": " + strerror(errno));
}

/* Why the converter did not convert the file. */
static std::string failure_of(const ConverterEnd& end)
{
    if (end.exec_error == ENOENT)
        return std::string(CONVERTER) + ", which converts GPS files, was not found beside "
                                        "kestrim nor on PATH";
    if (end.exec_error != 0)
        return std::string("cannot start ") + CONVERTER + ": " + strerror(end.exec_error);
    if (WIFSIGNALED(end.status))
        return "the conversion was ended by signal " + std::to_string(WTERMSIG(end.status));
    std::string reason = reason_given(conversion.errors);
    if (!reason.empty())
        return reason;
    return std::string(CONVERTER) + " ended with status " +
           std::to_string(WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1) +
           ", and said nothing";
}

static std::string timed_out(double limit)
{
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%.0f", limit);
    std::string reason =
        std::string("the conversion did not end within ") + seconds + " s, and was stopped";
    if (limit >= CEILING_SECONDS)
        reason += " (convert it once with kestrim-import, which has no time limit)";
    return reason;
}

/* The converted track open, its folder gone, and the count of its fixes
   checked against the converter's; then the lines that say so. */
static bool take_conversion(const char* path, GpsFile* file)
{
    std::string kind;
    long long fixes = 0;
    if (!read_said_line(conversion.said, &kind, &fixes)) {
        std::vector<std::string> said = lines_of(conversion.said);
        return fail(path, CONVERTER + std::string(" said no more than \"") +
                              (said.empty() ? "" : said[0]) + "\"");
    }
    converted_fd = open(converted_track.c_str(), O_RDONLY | O_CLOEXEC);
    if (converted_fd < 0)
        return fail_with_errno(path, "cannot open the conversion");
    let_go_of_conversion(); /* from here on, nothing of it is on disk */
    long long written = count_fix_lines(converted_fd);
    if (written < 0)
        return fail_with_errno(path, "cannot read the conversion");
    char count[THOUSANDS_BYTES], said[THOUSANDS_BYTES];
    if (written < fixes)
        return fail(path, std::string("the conversion was cut short: ") +
                              with_thousands(written, count) + " of " +
                              with_thousands(fixes, said) + " fixes written (is the disk of " +
                              temp_root + " full?)");
    snprintf(file->kind, sizeof file->kind, "%s", kind.c_str());
    for (const std::string& line : lines_of(conversion.errors))
        if (begins_with(line, WARNING_PREFIX))
            say("%s\n", line.c_str() + sizeof CONVERTER_PREFIX - 1); /* "warning: ..." */
    snprintf(converted_path, sizeof converted_path, "/proc/self/fd/%d", converted_fd);
    file->read_path = converted_path;
    file->converted = true;
    name_lines_of_conversion(true);
    return true;
}

/* The time the conversion of the file at path is given, by its size. */
static double time_limit_for(const char* path)
{
    struct stat input;
    return conversion_time_limit(stat(path, &input) == 0 ? input.st_size : 0);
}

/* ------------------------------------------------------------ ahead of their turn */

static size_t ahead_of(const char* path, const char* format)
{
    for (size_t k = 0; k < ahead.size(); ++k)
        if (ahead[k].path == path && ahead[k].format_named == (format != nullptr) &&
            (format == nullptr || ahead[k].format == format))
            return k;
    return ahead.size();
}

/* The conversion kept aside as the one under way, and the one under way
   (none) kept aside in its place. */
static void swap_with_current(AheadConversion* other)
{
    std::swap(private_folder, other->folder);
    std::swap(converted_track, other->track);
    std::swap(conversion, other->conversion);
}

/* The conversion of path started ahead, when there is one, taken up as
   the one under way; *started when it started. */
static bool take_up_ahead(const char* path, const char* format, double* started)
{
    size_t k = ahead_of(path, format);
    if (k == ahead.size())
        return false;
    swap_with_current(&ahead[k]);
    *started = ahead[k].started;
    ahead.erase(ahead.begin() + static_cast<long>(k));
    return true;
}

void convert_ahead(const char* path, const char* format)
{
    if (format == nullptr && how_to_read(path) == READ_AS_TRACK)
        return;
    if (ahead_of(path, format) < ahead.size() || conversion.watcher >= 0 || !private_folder.empty())
        return;
    if (!make_private_folder())
        return; /* said in its turn */
    conversion.said.clear();
    conversion.errors.clear();
    if (!start_conversion(converter_path(), path, format)) {
        let_go_of_conversion(); /* tried again, and said, in its turn */
        return;
    }
    AheadConversion started;
    started.path = path;
    started.format = format != nullptr ? format : "";
    started.format_named = format != nullptr;
    started.conversion = Conversion{-1, -1, -1, -1, "", ""};
    started.started = monotonic_seconds();
    swap_with_current(&started); /* the one under way is none again */
    ahead.push_back(std::move(started));
}

void forget_conversions_ahead()
{
    while (!ahead.empty()) {
        swap_with_current(&ahead.back());
        ahead.pop_back();
        let_go_of_conversion();
    }
}

/* Runs the conversion to its end.  The viewer's interruptions are caught
   meanwhile, so that a Ctrl-C first has the watcher end the converter and
   the folder removed, and only then ends the viewer.  False, after the
   line that says why, when the converter could not start or did not end
   within its time. */
static bool run_conversion(const char* path, const char* format, ConverterEnd* end)
{
    double limit = time_limit_for(path);
    double started = monotonic_seconds();
    interruption = 0;
    catch_interruptions(remember_interruption);
    if (!take_up_ahead(path, format, &started)) {
        if (!make_private_folder()) {
            catch_interruptions(SIG_DFL);
            return fail_with_errno(path, "no private folder for the conversion in " + temp_root);
        }
        conversion.said.clear();
        conversion.errors.clear();
        if (!start_conversion(converter_path(), path, format)) {
            int error = errno;
            catch_interruptions(SIG_DFL);
            errno = error;
            return fail_with_errno(path, std::string("cannot start ") + CONVERTER);
        }
    }
    Outcome outcome = wait_for_converter(path, started, limit, end);
    catch_interruptions(SIG_DFL);
    if (interruption != 0) /* came as the converter ended */
        end_by_interruption(interruption);
    if (outcome == TIMED_OUT)
        return fail(path, timed_out(limit));
    return true;
}

/* What the converter's end means for the file: a kind it does not know
   is read as a track, as the viewer always has (unless the user named a
   format); any other failure is said; a conversion is taken. */
static bool take_end(const char* path, const char* format, const ConverterEnd& end, GpsFile* file)
{
    bool exited = end.exec_error == 0 && WIFEXITED(end.status);
    if (exited && WEXITSTATUS(end.status) == UNKNOWN_KIND_STATUS && format == nullptr) {
        let_go_of_conversion();
        return true;
    }
    if (!exited || WEXITSTATUS(end.status) != 0)
        return fail(path, failure_of(end));
    return take_conversion(path, file);
}

bool open_gps_file(const char* path, const char* format, GpsFile* file)
{
    file->read_path = path;
    file->converted = false;
    file->kind[0] = '\0';
    if (format == nullptr && how_to_read(path) == READ_AS_TRACK)
        return true;
    ConverterEnd end = {0, 0};
    if (!run_conversion(path, format, &end))
        return false;
    return take_end(path, format, end, file);
}

void forget_gps_file(GpsFile* file)
{
    if (!file->converted)
        return;
    close_if_open(&converted_fd);
    name_lines_of_conversion(false);
    file->converted = false;
}
