/*
 * test_screenshot.cpp - the window's picture as a PNG: key p in the real
 * viewer's window, judged against a screenshot of that window and by the
 * names it picks in its folder; and "kestrim --screenshot" without a
 * display, judged by the picture, by what it leaves behind and by its
 * failures: the files it will not replace, and the ends of a run before its
 * picture (a signal, q, memory running out), which leave no part of it.
 * PNG files are read back with ImageMagick, a reader of its own.
 */
#include "support/kestrim_run.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double SAY_SECONDS = 20.0;
const double SETTLE_SECONDS = 1.0;
const double RUN_SECONDS = 120.0; /* a load and a picture under ASan */
const int WINDOW_SIZE = 600;

std::string sample_track()
{
    return source_path("data/walk-short.track");
}

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

/* What a PNG file begins with: an older picture, as far as a look at its
   start can tell. */
const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

/* ------------------------------------------------------------ key p */

/* Presses p and waits for the line it prints, returned without its end. */
std::string press_p(KestrimRun* run)
{
    size_t before = run->viewer.p.out.size();
    EXPECT_TRUE(e2e_key(run->display.d, run->window, "p"));
    if (!e2e_wait_new_output(&run->viewer.p, before, "\n", SAY_SECONDS))
        return "";
    size_t end = run->viewer.p.out.find('\n', before);
    return run->viewer.p.out.substr(before, end - before);
}

/* The pixels of picture that the window showed both before and after it
   was taken must be the picture's.  Only the frames per second change by
   themselves, once a second, so a few pixels may differ between the two
   screenshots; those are not judged. */
void expect_the_windows_pixels(const E2eImage& picture, const E2eImage& before,
                               const E2eImage& after, const std::string& label)
{
    ASSERT_EQ(picture.width, after.width) << label;
    ASSERT_EQ(picture.height, after.height) << label;
    ASSERT_EQ(before.rgb.size(), after.rgb.size()) << label;
    int changing = e2e_pixels_differing(before, after), wrong = 0, first_wrong = -1;
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        bool steady = std::equal(&before.rgb[i], &before.rgb[i] + 3, &after.rgb[i]);
        if (steady && !std::equal(&picture.rgb[i], &picture.rgb[i] + 3, &after.rgb[i])) {
            if (wrong++ == 0)
                first_wrong = static_cast<int>(i / 3);
        }
    }
    EXPECT_LT(changing, picture.width * 40) << label << ": more than the frame count changed";
    EXPECT_EQ(wrong, 0) << label << ": first at x " << first_wrong % picture.width << ", y "
                        << first_wrong / picture.width;
    EXPECT_GT(e2e_count_red(picture), 100) << label << ": the track is drawn";
}

TEST(KeyP, WritesTheWindowsPixelsUnderTheFirstFreeNameAndOverwritesNothing)
{
    E2eTempDir dir("kestrim-pictures");
    ASSERT_FALSE(dir.path.empty());
    /* Someone's file where the second picture would go. */
    std::string theirs = dir.path + "/kestrim-walk-short-2.png";
    write_text(theirs, "not a picture of ours");
    KestrimRun run;
    ASSERT_TRUE(
        start_kestrim(&run, {sample_track()}, KESTRIM_START_SECONDS, {"env", "-C", dir.path}))
        << run.viewer.p.out;
    e2e_sleep(SETTLE_SECONDS); /* past the first frames */
    const char* expected_names[] = {"kestrim-walk-short-1.png", "kestrim-walk-short-3.png",
                                    "kestrim-walk-short-4.png"};
    for (const char* name : expected_names) {
        E2eImage before, after, picture;
        ASSERT_TRUE(e2e_screenshot(run.display.d, run.window, &before));
        EXPECT_EQ(press_p(&run), std::string("picture written to ") + name);
        ASSERT_TRUE(e2e_screenshot(run.display.d, run.window, &after));
        ASSERT_TRUE(e2e_read_png(dir.path + "/" + name, &picture)) << name;
        expect_the_windows_pixels(picture, before, after, name);
    }
    EXPECT_EQ(e2e_read_file(theirs), "not a picture of ours");
    EXPECT_EQ(e2e_entries(dir.path),
              (std::vector<std::string>{"kestrim-walk-short-1.png", "kestrim-walk-short-2.png",
                                        "kestrim-walk-short-3.png", "kestrim-walk-short-4.png"}));
    ASSERT_TRUE(e2e_key(run.display.d, run.window, "q"));
    int code = -1;
    ASSERT_TRUE(e2e_wait_exit(&run.viewer.p, 20, &code));
    EXPECT_EQ(code, 0);
    expect_no_sanitizer_report(run);
}

TEST(KeyP, AFolderThatCannotBeWrittenIsSaidAndTheViewerGoesOn)
{
    E2eTempDir dir("kestrim-pictures");
    ASSERT_FALSE(dir.path.empty());
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    /* Root writes anywhere; without CAP_DAC_OVERRIDE the mode holds for it too. */
    std::vector<std::string> prefix;
    if (geteuid() == 0)
        prefix = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"};
    prefix.insert(prefix.end(), {"env", "-C", dir.path});
    KestrimRun run;
    ASSERT_TRUE(start_kestrim(&run, {sample_track()}, KESTRIM_START_SECONDS, prefix))
        << run.viewer.p.out;
    std::string said = press_p(&run);
    EXPECT_EQ(said, "picture not written: kestrim-walk-short-1.png in " + dir.path +
                        ": Permission denied");
    EXPECT_TRUE(e2e_entries(dir.path).empty());
    ASSERT_TRUE(e2e_key(run.display.d, run.window, "q"));
    int code = -1;
    ASSERT_TRUE(e2e_wait_exit(&run.viewer.p, 20, &code));
    EXPECT_EQ(code, 0);
    expect_no_sanitizer_report(run);
    chmod(dir.path.c_str(), 0755);
}

/* ------------------------------------------------------------ --screenshot */

struct CommandRun {
    int code = -1;
    std::string out, err;
    std::vector<std::string> left; /* processes it started that still run */
};

/* The processes whose environment holds entry: whatever the run started
   and left running.  They are killed, so that a failure leaves nothing
   either. */
std::vector<std::string> processes_left_with(const std::string& entry)
{
    std::vector<std::string> found;
    for (const std::string& pid : e2e_entries("/proc")) {
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string environment = '\0' + e2e_read_file("/proc/" + pid + "/environ");
        if (environment.find('\0' + entry + '\0') != std::string::npos) {
            found.push_back(pid + " " + e2e_read_file("/proc/" + pid + "/cmdline"));
            kill(std::stoi(pid), SIGKILL);
        }
    }
    return found;
}

/* The X server's files in /tmp: sockets and lock files. */
std::vector<std::string> x_files_in_tmp()
{
    std::vector<std::string> files = e2e_entries("/tmp/.X11-unix");
    for (const std::string& name : e2e_entries("/tmp"))
        if (name.compare(0, 2, ".X") == 0 && name != ".X11-unix")
            files.push_back(name);
    return files;
}

/* kestrim with args, display_env in front of it ("-u DISPLAY" or
   "DISPLAY=..."), its own TMPDIR, and a mark in its environment that
   whatever it starts inherits, to find what it left running.  It runs in
   a session of its own: the harness ends what is left in the group of
   what it ran, which would hide an X server left behind. */
CommandRun run_screenshot(const std::vector<std::string>& display_env, const std::string& tmpdir,
                          const std::vector<std::string>& args, const E2eDisplay* display = nullptr)
{
    static int runs = 0;
    std::string mark =
        "KESTRIM_SCREENSHOT_TEST=" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    std::vector<std::string> argv = {"setsid", "--wait", "/usr/bin/env"};
    argv.insert(argv.end(), display_env.begin(), display_env.end());
    argv.insert(argv.end(), {"TMPDIR=" + tmpdir, mark, KESTRIM_BINARY});
    argv.insert(argv.end(), args.begin(), args.end());
    CommandRun run;
    e2e_run(display, argv, RUN_SECONDS, &run.out, &run.err, &run.code);
    run.left = processes_left_with(mark);
    EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error:"), std::string::npos) << run.err;
    return run;
}

TEST(ScreenshotCommand, DrawsTheSameStartViewWithOrWithoutADisplayAndLeavesNothing)
{
    E2eDisplayGuard shared;
    ASSERT_TRUE(e2e_start_display(&shared.d));
    const struct {
        const char* label;
        std::vector<std::string> display_env;
        const E2eDisplay* display;
    } cases[] = {
        {"no DISPLAY", {"-u", "DISPLAY"}, nullptr},
        {"a DISPLAY that does not open", {"DISPLAY=:64999"}, nullptr},
        {"a display that opens", {}, &shared.d},
    };
    std::vector<std::string> x_files = x_files_in_tmp();
    E2eImage first;
    for (const auto& c : cases) {
        E2eTempDir dir("kestrim-shot"), tmp("kestrim-shot-tmp");
        std::string out = dir.path + "/start.png";
        /* Asked for by name, an older picture there is replaced. */
        write_text(out, PNG_SIGNATURE + "an older picture");
        CommandRun run = run_screenshot(c.display_env, tmp.path,
                                        {"--screenshot", out, sample_track()}, c.display);
        EXPECT_EQ(run.code, 0) << c.label << "\n" << run.out << run.err;
        EXPECT_EQ(e2e_last_line(run.out), "picture written to " + out) << c.label;
        E2eImage picture;
        ASSERT_TRUE(e2e_read_png(out, &picture)) << c.label;
        EXPECT_EQ(picture.width, WINDOW_SIZE) << c.label;
        EXPECT_EQ(picture.height, WINDOW_SIZE) << c.label;
        EXPECT_GT(e2e_count_red(picture), 100) << c.label << ": the track is drawn";
        /* No frames per second at the top left: nothing but white there. */
        E2eGeometry corner = {0, 0, 300, 45};
        EXPECT_EQ(e2e_count_near(picture, {255, 255, 255}, 0, &corner), 300 * 45) << c.label;
        if (first.rgb.empty())
            first = picture;
        else
            EXPECT_EQ(e2e_pixels_differing(first, picture), 0)
                << c.label << ": not the same picture";
        EXPECT_EQ(e2e_entries(dir.path), std::vector<std::string>{"start.png"}) << c.label;
        EXPECT_TRUE(e2e_entries(tmp.path).empty()) << c.label;
        EXPECT_EQ(run.left, std::vector<std::string>{}) << c.label;
    }
    EXPECT_EQ(x_files_in_tmp(), x_files);
}

TEST(ScreenshotCommand, PressesItsKeysBeforeThePicture)
{
    E2eTempDir dir("kestrim-shot"), tmp("kestrim-shot-tmp");
    std::string plain = dir.path + "/plain.png", keyed = dir.path + "/keyed.png";
    CommandRun first =
        run_screenshot({"-u", "DISPLAY"}, tmp.path, {"--screenshot", plain, sample_track()});
    CommandRun second = run_screenshot({"-u", "DISPLAY"}, tmp.path,
                                       {"--keys", "i k", "--screenshot", keyed, sample_track()});
    EXPECT_EQ(first.code, 0) << first.out;
    EXPECT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(first.left, std::vector<std::string>{});
    EXPECT_EQ(second.left, std::vector<std::string>{});
    EXPECT_NE(second.out.find("colouring: speed\npicture written to " + keyed + "\n"),
              std::string::npos)
        << second.out;
    E2eImage without, with;
    ASSERT_TRUE(e2e_read_png(plain, &without));
    ASSERT_TRUE(e2e_read_png(keyed, &with));
    /* The statistics panel (i), top right, and the track in speed colours
       (k): yellow, green and cyan, which the fixes are never drawn in. */
    E2eGeometry panel = {WINDOW_SIZE / 2, 0, WINDOW_SIZE / 2, 200};
    int white = WINDOW_SIZE / 2 * 200;
    EXPECT_EQ(e2e_count_near(without, {255, 255, 255}, 0, &panel), white);
    EXPECT_LT(e2e_count_near(with, {255, 255, 255}, 0, &panel), white / 2);
    E2eGeometry track = {0, 215, WINDOW_SIZE, 300}; /* between the panel and the legend */
    auto banded = [](const E2eRgb& p) { return p.g > 100 && !(p.r > 200 && p.b > 200); };
    EXPECT_EQ(e2e_count_pixels(without, banded, &track), 0);
    EXPECT_GT(e2e_count_pixels(with, banded, &track), 20);
}

/* A 144 km drive due east, seen north up: the scale bar is the round
   length its share of the drive's pixels says, 50 km. */
TEST(ScreenshotCommand, TheScaleBarOfADriveSeenNorthUpIsItsShareOfTheDrive)
{
    E2eTempDir dir("kestrim-shot"), tmp("kestrim-shot-tmp");
    const double km = 144, lat = 46.0, degrees_per_km = 1 / (111.32 * cos(lat * M_PI / 180));
    std::string text;
    for (int i = 0; i <= km; ++i)
        text += track_line(1281016800.0 + 60 * i, lat, 14.0 + i * degrees_per_km, 37.3, NAN);
    std::string track = dir.path + "/drive.track", out = dir.path + "/drive.png";
    write_text(track, text);
    CommandRun run =
        run_screenshot({"-u", "DISPLAY"}, tmp.path, {"--keys", "u", "--screenshot", out, track});
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    E2eImage picture;
    ASSERT_TRUE(e2e_read_png(out, &picture));
    int left = picture.width, right = -1, bar = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0, run_of_black = 0; x < picture.width; ++x) {
            E2eRgb p = e2e_pixel(picture, x, y);
            if (e2e_is_red(p)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
            /* The bar: the longest black run of the bottom-right corner. */
            bool black = p.r < 60 && p.g < 60 && p.b < 60;
            run_of_black =
                black && y > picture.height - 45 && x > picture.width - 200 ? run_of_black + 1 : 0;
            bar = std::max(bar, run_of_black);
        }
    double drive = right - left;
    ASSERT_GT(drive, 100);
    EXPECT_NEAR(bar, drive * 50 / km, 3) << "a bar of " << bar << " px, the drive " << drive;
}

TEST(ScreenshotCommand, WhatCannotBeDoneIsSaidInALineAndExits1)
{
    E2eTempDir dir("kestrim-shot"), tmp("kestrim-shot-tmp");
    std::string a_file = dir.path + "/a-file";
    write_text(a_file, "x");
    std::string missing_track = dir.path + "/missing.track";
    const struct {
        const char* label;
        std::string out, track, said;
    } cases[] = {
        {"no such folder", dir.path + "/none/out.png", sample_track(),
         "kestrim: cannot write " + dir.path + "/none/out.png: No such file or directory"},
        {"a path through a file", a_file + "/out.png", sample_track(),
         "kestrim: cannot write " + a_file + "/out.png: Not a directory"},
        {"a folder", dir.path, sample_track(),
         "kestrim: cannot write " + dir.path + ": it is a folder"},
        {"no such track", dir.path + "/out.png", missing_track,
         "kestrim: cannot open " + missing_track + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        CommandRun run =
            run_screenshot({"-u", "DISPLAY"}, tmp.path, {"--screenshot", c.out, c.track});
        EXPECT_EQ(run.code, 1) << c.label << "\n" << run.out;
        EXPECT_EQ(e2e_last_line(run.out), c.said) << c.label;
        EXPECT_EQ(run.out.find("picture written"), std::string::npos) << c.label;
        /* Neither the picture nor a part of it. */
        EXPECT_EQ(e2e_entries(dir.path), std::vector<std::string>{"a-file"}) << c.label;
        EXPECT_TRUE(e2e_entries(tmp.path).empty()) << c.label;
        EXPECT_EQ(run.left, std::vector<std::string>{}) << c.label;
    }
}

/* Each entry of folder by its kind: a regular file with what it holds, a
   link with where it points; a fifo is never opened. */
std::vector<std::string> described(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : e2e_entries(folder)) {
        std::string path = folder + "/" + name;
        struct stat entry;
        if (lstat(path.c_str(), &entry) != 0)
            continue;
        if (S_ISREG(entry.st_mode)) {
            std::string held = e2e_read_file(path);
            if (held.compare(0, PNG_SIGNATURE.size(), PNG_SIGNATURE) == 0)
                held = "a picture";
            found.push_back(name + " holding " + held);
        } else if (S_ISLNK(entry.st_mode)) {
            char target[4096];
            ssize_t length = readlink(path.c_str(), target, sizeof target);
            found.push_back(name + " -> " + std::string(target, length > 0 ? length : 0));
        } else {
            found.push_back(name + " of mode " + std::to_string(entry.st_mode & S_IFMT));
        }
    }
    return found;
}

/* A socket's file at path; the socket itself is closed at once. */
bool make_socket_file(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return made;
}

/* Its arguments swapped, its track named twice, a name that leads to a
   device: the picture would have replaced them all.  Only an older
   picture is replaced as it stands, and any other file with --force;
   never the track drawn, whatever name it is given by, nor what is not a
   file.  Refused before any window opens and anything is loaded. */
TEST(ScreenshotCommand, NeverReplacesTheTrackNorWhatIsNotAFileAndAnyOtherFileOnlyWithForce)
{
    E2eTempDir dir("kestrim-shot"), tmp("kestrim-shot-tmp");
    std::string track = dir.path + "/ride.track", gpx = dir.path + "/ride.gpx";
    write_text(track, e2e_read_file(sample_track()));
    write_text(gpx, "<?xml version=\"1.0\"?>\n<gpx>the recording</gpx>\n");
    std::string by_link = dir.path + "/link.png", by_hard_link = dir.path + "/hard.png",
                fifo = dir.path + "/fifo.png", socket_file = dir.path + "/socket.png",
                device = dir.path + "/device.png";
    ASSERT_EQ(symlink(track.c_str(), by_link.c_str()), 0);
    ASSERT_EQ(link(track.c_str(), by_hard_link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_TRUE(make_socket_file(socket_file));
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    std::vector<std::string> before = described(dir.path);
    const std::string ITSELF = "it is the input file itself",
                      NOT_A_PICTURE = "it is not a PNG picture: give --force to replace it";
    const struct {
        const char* label;
        bool force;
        std::string out, said;
    } cases[] = {
        {"the track itself", false, track, ITSELF},
        {"the track itself, with --force", true, track, ITSELF},
        {"the track by a symbolic link", false, by_link, ITSELF},
        {"the track by a hard link", true, by_hard_link, ITSELF},
        {"the recording of the track, not a picture", false, gpx, NOT_A_PICTURE},
        {"a fifo", true, fifo, "it is a fifo"},
        {"a socket", true, socket_file, "it is a socket"},
        {"a device by a symbolic link", true, device, "it is a device"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--screenshot", c.out, track};
        if (c.force)
            args.insert(args.begin(), "--force");
        CommandRun run = run_screenshot({"-u", "DISPLAY"}, tmp.path, args);
        EXPECT_EQ(run.code, 1) << c.label << "\n" << run.out;
        EXPECT_EQ(run.out,
                  "file " + track + "\nkestrim: cannot write " + c.out + ": " + c.said + "\n")
            << c.label << ": one line, before any window and any load";
        EXPECT_EQ(described(dir.path), before) << c.label;
        EXPECT_TRUE(e2e_entries(tmp.path).empty()) << c.label;
        EXPECT_EQ(run.left, std::vector<std::string>{}) << c.label;
    }

    CommandRun forced =
        run_screenshot({"-u", "DISPLAY"}, tmp.path, {"--force", "--screenshot", gpx, track});
    EXPECT_EQ(forced.code, 0) << forced.out;
    EXPECT_EQ(e2e_last_line(forced.out), "picture written to " + gpx);
    EXPECT_EQ(e2e_read_file(gpx).compare(0, PNG_SIGNATURE.size(), PNG_SIGNATURE), 0)
        << "with --force, the file is replaced by the picture";
    EXPECT_EQ(e2e_read_file(track), e2e_read_file(sample_track()));
}

/* ------------------------------------------------------------ the ends of a run */

/* The run as the viewer's window shows it, in a display of the test's. */
/* kestrim --screenshot out track in a display of its own, behind the
   shell's limits ("ulimit -c 0", no core file of the signals that leave
   one). */
bool start_screenshot(KestrimRun* run, const std::string& limits, const std::string& out,
                      const std::string& track)
{
    if (!e2e_start_display(&run->display.d))
        return false;
    return e2e_spawn(run->display.d,
                     {"/bin/sh", "-c", limits + " && exec \"$0\" \"$@\"", KESTRIM_BINARY,
                      "--screenshot", out, track},
                     &run->viewer.p, {"MESA_SHADER_CACHE_DISABLE=true"});
}

const double LONG_SECONDS = 300; /* a long load under ASan */

class LongScreenshot : public testing::Test {
  protected:
    static E2eTempDir* dir;
    static std::string track; /* 2.5 million fixes: a load of seconds */

    static void SetUpTestSuite()
    {
        dir = new E2eTempDir("kestrim-long-shot");
        track = dir->path + "/long.track";
        if (!write_long_track(track, 2500000, 500))
            track.clear();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    /* kestrim --screenshot out of the long track, once its load is under
       way. */
    static bool start_during_load(KestrimRun* run, const std::string& out)
    {
        return !track.empty() && start_screenshot(run, "ulimit -c 0", out, track) &&
               wait_for_load_bar(run, LONG_SECONDS);
    }
};
E2eTempDir* LongScreenshot::dir = nullptr;
std::string LongScreenshot::track;

struct Ending {
    const char* name;
    int signal_number; /* 0: the key q in the window */
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class EndedDuringTheLoad : public LongScreenshot, public testing::WithParamInterface<Ending> {};

/* Whatever ends the run before its picture leaves no part of it beside
   OUT.png, and the end is no success. */
TEST_P(EndedDuringTheLoad, LeavesNoPartOfThePictureAndIsNoSuccess)
{
    E2eTempDir pictures("kestrim-shot");
    std::string out = pictures.path + "/out.png";
    KestrimRun run;
    ASSERT_TRUE(start_during_load(&run, out)) << run.viewer.p.out;
    if (GetParam().signal_number != 0)
        ASSERT_EQ(kill(run.viewer.p.pid, GetParam().signal_number), 0);
    else
        ASSERT_TRUE(e2e_key(run.display.d, run.window, "q"));
    int code = -1;
    ASSERT_TRUE(e2e_wait_exit(&run.viewer.p, LONG_SECONDS, &code)) << run.viewer.p.out;
    EXPECT_EQ(run.viewer.p.out.find(LOAD_END), std::string::npos) << "ended during the load";
    EXPECT_EQ(e2e_entries(pictures.path), std::vector<std::string>{});
    if (GetParam().signal_number != 0) {
        EXPECT_EQ(code, 128 + GetParam().signal_number) << "ended by the signal";
    } else {
        EXPECT_EQ(code, 1);
        std::string said = "kestrim: cannot write " + out + ": ";
        EXPECT_EQ(e2e_last_line(run.viewer.p.out).compare(0, said.size(), said), 0)
            << run.viewer.p.out;
    }
    std::string err = e2e_stderr(run.viewer.p);
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Table, EndedDuringTheLoad,
                         testing::Values(Ending{"TERM", SIGTERM}, Ending{"INT", SIGINT},
                                         Ending{"HUP", SIGHUP}, Ending{"QUIT", SIGQUIT},
                                         Ending{"USR1", SIGUSR1}, Ending{"ALRM", SIGALRM},
                                         Ending{"q", 0}),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LongScreenshot, RunningOutOfMemoryLeavesNoPartOfThePicture)
{
#ifdef KESTRIM_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory beyond any address-space limit";
#endif
    ASSERT_FALSE(track.empty());
    E2eTempDir pictures("kestrim-shot");
    std::string out = pictures.path + "/out.png";
    KestrimRun run;
    std::string limit = std::to_string(800L * 1000000 / 1024);
    ASSERT_TRUE(start_screenshot(&run, "ulimit -c 0 && ulimit -v " + limit, out, track));
    int code = -1;
    ASSERT_TRUE(e2e_wait_exit(&run.viewer.p, LONG_SECONDS, &code)) << run.viewer.p.out;
    EXPECT_EQ(code, 1);
    EXPECT_EQ(e2e_last_line(run.viewer.p.out).compare(0, 22, "not enough memory for "), 0)
        << run.viewer.p.out;
    EXPECT_EQ(e2e_entries(pictures.path), std::vector<std::string>{});
}

/* A file that is made where the picture goes while the track loads is
   checked as one that was there from the start. */
TEST_F(LongScreenshot, AFileMadeDuringTheLoadIsCheckedBeforeItIsReplaced)
{
    E2eTempDir pictures("kestrim-shot");
    std::string out = pictures.path + "/out.png";
    KestrimRun run;
    ASSERT_TRUE(start_during_load(&run, out)) << run.viewer.p.out;
    write_text(out, "notes made meanwhile");
    int code = -1;
    ASSERT_TRUE(e2e_wait_exit(&run.viewer.p, LONG_SECONDS, &code)) << run.viewer.p.out;
    EXPECT_EQ(code, 1);
    EXPECT_EQ(e2e_last_line(run.viewer.p.out),
              "kestrim: cannot write " + out +
                  ": it is not a PNG picture: give --force to replace it");
    EXPECT_EQ(described(pictures.path),
              std::vector<std::string>{"out.png holding notes made meanwhile"});
}

/* The file size limit stops the picture in the middle of its writing: the
   signal of that ends the run, and the part written goes with it. */
TEST(ScreenshotCommand, ASignalWhileThePictureIsWrittenLeavesNoPartOfIt)
{
    E2eTempDir pictures("kestrim-shot");
    std::string out = pictures.path + "/out.png";
    KestrimRun run;
    ASSERT_TRUE(start_screenshot(&run, "ulimit -c 0 && ulimit -f 1", out, sample_track()));
    int code = -1;
    ASSERT_TRUE(e2e_wait_exit(&run.viewer.p, RUN_SECONDS, &code)) << run.viewer.p.out;
    EXPECT_EQ(code, 128 + SIGXFSZ) << run.viewer.p.out << e2e_stderr(run.viewer.p);
    EXPECT_NE(run.viewer.p.out.find(STATISTICS_START), std::string::npos) << "loaded";
    EXPECT_EQ(e2e_entries(pictures.path), std::vector<std::string>{});
}

} // namespace
