/*
 * screenshot_command.cpp - the --screenshot run.
 *
 * The viewer starts as it always does; only its display callback is
 * wrapped to count the frames.  A few frames after the first its keys are
 * pressed, a few more and the picture is taken, so that whatever a key
 * starts and the next frames finish is in it.  The frames per second are
 * left out: their number differs from run to run and machine to machine.
 *
 * The picture replaces what is at OUT.png only when that is a PNG picture
 * (any regular file with --force), and never the track it draws: a swap
 * of the two names must not cost the recording.  It is checked before
 * anything opens and again just before the picture takes its place.  The
 * picture is written into a partial file beside OUT.png, made only once
 * its frame is drawn and renamed once whole; every end before that removes
 * it: exit(), a signal that ends the program, running out of memory.
 *
 * Entry points: begin_screenshot_command(), status_of_end_before_picture(),
 * take_screenshot_when_drawn().
 */
#include "screenshot_command.h"

#include "../base/messages.h"
#include "../capture/private_display.h"
#include "../state/viewer_state.h"
#include "../track/out_of_memory.h"
#include "../track/track_file.h"
#include "../view/display.h"
#include "../view/input.h"
#include "../view/screenshot.h"

#include <GL/glut.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

enum {
    FRAMES_BEFORE_KEYS = 3,
    FRAMES_AFTER_KEYS = 3,
    FIRST_FRAME_MILLISECONDS = 60000, /* a window that never draws is given up */
    PLACING_ATTEMPTS = 3,             /* of the picture, when files keep appearing there */
};

static const char ENDED_BEFORE_PICTURE[] = "the viewer was ended before the picture was taken";
static const char PNG_SIGNATURE[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

/* The signals whose default is to end the program: the picture's partial
   file goes before they do.  Faults (SIGSEGV, SIGABRT ...) are left to the
   core dump and the sanitizers. */
static const int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                     SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

static CommandLine screenshot_command;
static char partial_path[PATH_MAX] = "";
static volatile sig_atomic_t partial_made = 0; /* partial_path is a file of ours, to remove */
static bool loaded = false;       /* past the load: any end from now on has the picture to say */
static bool picture_said = false; /* "picture written", or a line saying why not */
static int frames_drawn = 0;

/* Safe in a signal handler: unlink() alone. */
static void remove_partial_file()
{
    if (partial_made)
        unlink(partial_path);
    partial_made = 0;
}

static void say_not_written(const char* why)
{
    say("kestrim: cannot write %s: %s\n", screenshot_command.screenshot, why);
    picture_said = true;
}

[[noreturn]] static void fail(const char* why)
{
    say_not_written(why);
    exit(1);
}

static void remove_partial_file_and_end(int signal_number)
{
    remove_partial_file();
    signal(signal_number, SIG_DFL);
    raise(signal_number); /* delivered as the handler returns: the end by that signal */
}

/* Each ending signal that would end the program as it stands (not one
   that was ignored when it started, nor one with a handler of its own)
   removes the partial file first.  Called again before the picture: the
   conversion of a GPS file sets the handlers of some of them back. */
static void catch_ending_signals()
{
    for (int signal_number : ENDING_SIGNALS) {
        struct sigaction now;
        if (sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler != SIG_DFL ||
            (now.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = remove_partial_file_and_end;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

/* At every exit() the partial file goes.  After the load, an exit that
   neither wrote the picture nor said why not (q, the Exit entry, the
   window closed) says so and is no success.  This is registered before
   the private display's handler, so that it runs after that one: its
   _exit() skips only what was registered before it. */
static void end_of_run()
{
    remove_partial_file();
    if (!loaded || picture_said)
        return;
    say_not_written(ENDED_BEFORE_PICTURE);
    _exit(1);
}

/* OUT.png.PID-N.partial beside OUT.png, so that the rename stays in one
   file system; -1 with errno when it cannot be created. */
static int create_partial_file()
{
    const char* out = screenshot_command.screenshot;
    for (int attempt = 0; attempt < 100; ++attempt) {
        snprintf(partial_path, sizeof partial_path, "%s.%ld-%d.partial", out,
                 static_cast<long>(getpid()), attempt);
        int fd = open(partial_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            partial_made = 1;
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

/* Whether the partial file can be made: tried before anything is loaded,
   so that a place that cannot be written is said at once, and removed
   again, so that none is there while the track loads. */
static bool partial_file_can_be_made()
{
    int fd = create_partial_file();
    if (fd < 0)
        return false;
    close(fd);
    remove_partial_file();
    return true;
}

static bool begins_as_png(const char* path)
{
    /* Not blocked by a fifo put there meanwhile. */
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat file;
    char start[sizeof PNG_SIGNATURE];
    bool png = fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
               read(fd, start, sizeof start) == static_cast<ssize_t>(sizeof start) &&
               memcmp(start, PNG_SIGNATURE, sizeof start) == 0;
    close(fd);
    return png;
}

static const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    if (S_ISFIFO(mode))
        return "it is a fifo";
    if (S_ISSOCK(mode))
        return "it is a socket";
    return "it is not a regular file";
}

/* Why the picture must not take the place of what is at OUT: the track it
   draws, by whatever name or link; anything but a regular file, where a
   link leads; a file that is not a PNG picture, unless --force.  Null
   when nothing is there (*absent) or it may be replaced.  A place that
   cannot be reached is said when the picture is written there. */
static const char* output_problem(bool* absent)
{
    const char* out = screenshot_command.screenshot;
    struct stat there, input;
    *absent = lstat(out, &there) != 0;
    if (*absent)
        return nullptr;
    bool dangling = S_ISLNK(there.st_mode) && stat(out, &there) != 0;
    if (!dangling && stat(screenshot_command.path, &input) == 0 && input.st_dev == there.st_dev &&
        input.st_ino == there.st_ino)
        return "it is the input file itself";
    if (!dangling && !S_ISREG(there.st_mode))
        return kind_of(there.st_mode);
    if (!screenshot_command.force && !begins_as_png(out))
        return "it is not a PNG picture: give --force to replace it";
    return nullptr;
}

bool begin_screenshot_command(const CommandLine& command)
{
    screenshot_command = command;
    bool absent = false;
    const char* problem = output_problem(&absent);
    if (problem == nullptr && strlen(command.screenshot) + 32 > sizeof partial_path)
        problem = strerror(ENAMETOOLONG);
    catch_ending_signals();
    if (problem == nullptr && !partial_file_can_be_made())
        problem = strerror(errno);
    if (problem != nullptr) {
        say_not_written(problem);
        return false;
    }
    atexit(end_of_run);
    clean_up_on_out_of_memory(remove_partial_file);
    return find_or_start_display();
}

int status_of_end_before_picture()
{
    if (screenshot_command.screenshot == nullptr)
        return 0;
    remove_partial_file();
    say_not_written(ENDED_BEFORE_PICTURE);
    return 1;
}

/* GLUT's number of a key of the arrows and pages. */
static int glut_key_of(NamedKey key)
{
    switch (key) {
    case KEY_LEFT: return GLUT_KEY_LEFT;
    case KEY_RIGHT: return GLUT_KEY_RIGHT;
    case KEY_UP: return GLUT_KEY_UP;
    case KEY_DOWN: return GLUT_KEY_DOWN;
    case KEY_PAGE_UP: return GLUT_KEY_PAGE_UP;
    case KEY_PAGE_DOWN: return GLUT_KEY_PAGE_DOWN;
    case KEY_HOME: return GLUT_KEY_HOME;
    case KEY_NONE: break;
    }
    return 0;
}

static void press_keys()
{
    for (int i = 0; i < screenshot_command.key_count; ++i) {
        const KeyPress& key = screenshot_command.keys[i];
        if (key.character != 0)
            keyboard(key.character, 0, 0);
        else if (key.named != KEY_NONE)
            special_key(glut_key_of(key.named), 0, 0);
        else
            special_key(GLUT_KEY_F1 + key.function_key - 1, 0, 0);
    }
}

/* The partial file to OUT, once what is there is checked again: a file
   may have been made there while the track loaded.  Where there is none,
   the picture is linked there, which fails rather than replace a file
   made since the check (that one is checked in turn); a file system
   without hard links gets the rename.  Null once done, else why not. */
static const char* put_in_place()
{
    const char* out = screenshot_command.screenshot;
    for (int attempt = 0; attempt < PLACING_ATTEMPTS; ++attempt) {
        bool absent = false;
        const char* problem = output_problem(&absent);
        if (problem != nullptr)
            return problem;
        if (absent && link(partial_path, out) == 0) {
            remove_partial_file();
            return nullptr;
        }
        if (absent && errno == EEXIST)
            continue;
        if (rename(partial_path, out) != 0)
            return strerror(errno);
        partial_made = 0;
        return nullptr;
    }
    return "files keep appearing under its name";
}

/* The frame is drawn first, the file made only to write it. */
[[noreturn]] static void take_picture()
{
    overlay_text[0] = '\0';
    WindowPicture picture;
    std::string why;
    if (!draw_window_picture(&picture, &why))
        fail(why.c_str());
    catch_ending_signals();
    int fd = create_partial_file();
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr)
        fail(strerror(errno));
    bool written = write_picture(file, picture, &why);
    if (fclose(file) != 0 && written) {
        written = false;
        why = strerror(errno);
    }
    if (!written)
        fail(why.c_str());
    const char* problem = put_in_place();
    if (problem != nullptr)
        fail(problem);
    picture_said = true;
    say("picture written to %s\n", screenshot_command.screenshot);
    exit(0);
}

static void counting_display()
{
    display();
    frames_drawn += 1;
    if (frames_drawn == FRAMES_BEFORE_KEYS)
        press_keys();
    else if (frames_drawn == FRAMES_BEFORE_KEYS + FRAMES_AFTER_KEYS)
        take_picture();
}

static void give_up_without_frames(int)
{
    if (frames_drawn < FRAMES_BEFORE_KEYS + FRAMES_AFTER_KEYS)
        fail("the window drew no frames");
}

void take_screenshot_when_drawn(const char* path)
{
    const char* problem = track_file_problem();
    if (problem != nullptr) {
        say("kestrim: cannot open %s: %s\n", path, problem);
        exit(1);
    }
    take_screenshot_of_set_when_drawn();
}

void take_screenshot_of_set_when_drawn()
{
    loaded = true;
    glutDisplayFunc(counting_display);
    glutTimerFunc(FIRST_FRAME_MILLISECONDS, give_up_without_frames, 0);
}
