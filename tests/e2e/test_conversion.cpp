/*
 * test_conversion.cpp - the viewer's side of converting a GPS file, with
 * the real kestrim copied beside a stand-in kestrim-import (the viewer
 * runs the one beside it): the converter's line and warnings read as it
 * writes them, a conversion cut short, a file left to be read as a track,
 * no converter at all, a disk without room; and nothing of the conversion
 * left on disk or running, however the viewer ends.
 */
#include "support/kestrim_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
    return path;
}

void make_executable(const std::string& path)
{
    chmod(path.c_str(), 0755);
}

/* What every stand-in begins with: the arguments the viewer gives,
   "--porcelain [-f FORMAT] -o OUTPUT -- INPUT", into $out and $input. */
const char STAND_IN_START[] =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do\n"
    "  case $1 in -o) out=$2; shift 2 ;; --) input=$2; break ;; *) shift ;; esac\n"
    "done\n";

/* A copy of the real viewer in dir/bin, with a stand-in kestrim-import
   running body beside it (none when body is null); the copy's path. */
std::string viewer_beside(const std::string& dir, const char* body)
{
    std::string bin = dir + "/bin";
    mkdir(bin.c_str(), 0755);
    std::string viewer = write_file(bin + "/kestrim", e2e_read_file(KESTRIM_BINARY));
    make_executable(viewer);
    if (body != nullptr)
        make_executable(write_file(bin + "/kestrim-import", STAND_IN_START + std::string(body)));
    return viewer;
}

/* text with every {file} and {tmp} replaced. */
std::string filled(std::string text, const std::string& file, const std::string& tmp)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{file}", file},
                                      std::pair<std::string, std::string>{"{tmp}", tmp}}) {
        for (size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

/* A file no native reader reads, so that it goes to the converter; named
   .gpx, the real one takes it for GPX. */
const char GPX[] = "a GPS file of a kind the viewer reads only through gpsbabel\n";

/* The three fixes of the shared fixture after a header of comment lines,
   in a file not named .track. */
std::string track_after_header(const std::string& path, int header_kb)
{
    std::string header;
    while (header.size() < static_cast<size_t>(header_kb) * 1024)
        header += "# a header line of a track that its recorder wrote at length\n";
    return write_file(path,
                      header + e2e_read_file(source_path("tests/fixtures/three-fixes.track")));
}

struct Ran {
    std::string out, err;
    int code = -1;
};

/* command run without a display (a window would not open), with env. */
Ran run_without_display(const std::vector<std::string>& command,
                        const std::vector<std::string>& env)
{
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY"};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.insert(argv.end(), command.begin(), command.end());
    Ran ran;
    e2e_run(nullptr, argv, 120, &ran.out, &ran.err, &ran.code);
    return ran;
}

struct SaidCase {
    const char* name;
    const char* converter; /* the stand-in's body; null: no converter */
    int header_kb;         /* 0: the file is a GPX; else a track after a header this long */
    bool stats;
    int code;
    const char* said; /* all the viewer prints; the first line of a --stats that succeeds */
    const char* last = nullptr; /* the last line of a --stats that succeeds; null: any */
};

TEST(ConversionStandIn, WhatTheConverterSaysIsReadAsItMeansIt)
{
    const char* const COPY = "cp \"$FIXTURE\" \"$out\" && ";
    const std::string TABS = std::string(COPY) + "printf 'gpx\\tGPX\\t3\\n'\n";
    const std::string WARNINGS =
        TABS +
        "echo \"kestrim-import: warning: no speeds computed for $input, so they are 0\" >&2\n"
        "echo 'gpsbabel: a word of its own' >&2\n"
        "echo 'kestrim-import: warning: another' >&2\n";
    const SaidCase cases[] = {
        {"the line apart by tabs, its kind with a space",
         "cp \"$FIXTURE\" \"$out\" && printf 'xcsv,style=a b\\tGPS eXchange\\t3\\n'", 0, true, 0,
         "fixes: 3 (0 skipped)\n",
         "converted {file} (GPS eXchange) with gpsbabel: 3 fixes in 1 track, 1 segment"},
        {"the line apart by spaces, as it was", "cp \"$FIXTURE\" \"$out\" && echo 'gpx GPX 3'", 0,
         true, 0, "fixes: 3 (0 skipped)\n",
         "converted {file} (GPX) with gpsbabel: 3 fixes in 1 track, 1 segment"},
        {"its warnings, and no other words", WARNINGS.c_str(), 0, false, 1,
         "file {file}\nwarning: no speeds computed for {file}, so they are 0\nwarning: another\n"},
        {"a conversion cut short", "head -n 4 \"$FIXTURE\" >\"$out\" && printf 'gpx\\tGPX\\t3\\n'",
         0, false, 1,
         "file {file}\nkestrim: cannot open {file}: the conversion was cut short: 2 of 3 fixes "
         "written (is the disk of {tmp} full?)\n"},
        {"a conversion cut short, --stats",
         "head -n 4 \"$FIXTURE\" >\"$out\" && printf 'gpx\\tGPX\\t3\\n'", 0, true, 1,
         "kestrim: cannot open {file}: the conversion was cut short: 2 of 3 fixes written (is "
         "the disk of {tmp} full?)\n"},
        {"the reason of a failure, not the warning before it",
         "echo 'kestrim-import: warning: no speeds' >&2\n"
         "echo \"kestrim-import: gpsbabel could not read $input as gpx: bad XML\" >&2\nexit 1",
         0, false, 1,
         "file {file}\nkestrim: cannot open {file}: gpsbabel could not read {file} as "
         "gpx: bad XML\n"},
        {"a failure without a word", "exit 1", 0, false, 1,
         "file {file}\nkestrim: cannot open {file}: kestrim-import ended with status 1, and said "
         "nothing\n"},
        {"no converter beside the viewer nor on PATH", nullptr, 0, false, 1,
         "file {file}\nkestrim: cannot open {file}: kestrim-import, which converts GPS files, was "
         "not found beside kestrim nor on PATH\n"},
        {"a track after a header of 10 KB, not named .track, read without asking",
         "echo 'kestrim-import: should not have been asked' >&2\nexit 1", 10, true, 0,
         "fixes: 3 (0 skipped)\n"},
        {"a track after a header of 100 KB, whose kind it cannot tell (status 3)",
         "echo \"kestrim-import: cannot tell what $input holds\" >&2\nexit 3", 100, true, 0,
         "fixes: 3 (0 skipped)\n"},
    };
    for (const SaidCase& c : cases) {
        E2eTempDir dir("kestrim-convert"), tmp("kestrim-convert-tmp");
        std::string viewer = viewer_beside(dir.path, c.converter);
        std::string file = c.header_kb == 0
                               ? write_file(dir.path + "/ride.gpx", GPX)
                               : track_after_header(dir.path + "/ride.dat", c.header_kb);
        std::vector<std::string> command = {viewer};
        if (c.stats)
            command.push_back("--stats");
        command.push_back(file);
        Ran ran = run_without_display(
            command, {"TMPDIR=" + tmp.path, "PATH=/usr/bin:/bin",
                      "FIXTURE=" + source_path("tests/fixtures/three-fixes.track")});
        std::string said = filled(c.said, file, tmp.path);
        EXPECT_EQ(ran.code, c.code) << c.name << "\n" << ran.out << ran.err;
        if (c.stats && c.code == 0) {
            EXPECT_EQ(ran.out.compare(0, said.size(), said), 0) << c.name << "\n" << ran.out;
            if (c.last != nullptr) {
                std::vector<std::string> lines = e2e_lines(ran.out);
                EXPECT_EQ(lines.empty() ? "" : lines.back(), filled(c.last, file, tmp.path))
                    << c.name;
            }
        } else {
            EXPECT_EQ(ran.out, said) << c.name;
        }
        if (said.find("kestrim: cannot open") != std::string::npos) {
            EXPECT_EQ(ran.err.find("failed to open display"), std::string::npos) << "no window";
        }
        EXPECT_TRUE(e2e_entries(tmp.path).empty()) << c.name;
    }
}

TEST(ConversionStandIn, ASkippedFixIsNamedByItsLineInTheConversion)
{
    E2eTempDir dir("kestrim-convert"), tmp("kestrim-convert-tmp");
    std::string viewer =
        viewer_beside(dir.path, "cp \"$FIXTURE\" \"$out\" && printf 'gpx\\tGPX\\t3\\n'");
    std::string track =
        write_file(dir.path + "/converted", track_line(1281018239, 45.75, 14.25, 1.5, NAN) +
                                                "D=2010-08-05T14:24:0x,P=45.75 14.25,V=1.5\n" +
                                                track_line(1281018259, 45.76, 14.26, 3.5, NAN));
    std::string file = write_file(dir.path + "/ride.gpx", GPX);
    Ran ran = run_without_display({viewer, "--screenshot", dir.path + "/shot.png", file},
                                  {"TMPDIR=" + tmp.path, "FIXTURE=" + track});
    EXPECT_EQ(ran.code, 0) << ran.out << ran.err;
    std::string expected = "Reading coordinates from " + file + "\ntrack_reader.cpp: " + file +
                           " (converted), fix line 2: fix line does not match";
    EXPECT_NE(ran.out.find(expected), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find(file + ":2:"), std::string::npos) << "no line 2 of the GPS file";
    EXPECT_TRUE(e2e_entries(tmp.path).empty());
}

/* count fixes a second apart, all at one place. */
std::string write_fixes(const std::string& path, int count)
{
    std::ofstream out(path);
    std::string line = track_line(1281018239, 45.75, 14.25, 3.0, NAN);
    for (int i = 0; i < count; ++i)
        out << line;
    return path;
}

struct EndCase {
    const char* name;
    std::vector<std::string> command; /* {viewer} and {file} filled in */
    int signal_number;                /* sent once the load has begun; 0: none */
    int code;                         /* the end expected; -1: any */
};

/* However the viewer ends once the conversion is over (no window, a pipe
   closed under it, a signal or no memory during the load), the converted
   track it reads is no longer in TMPDIR. */
TEST(ConversionStandIn, NothingOfTheConversionIsLeftHoweverTheViewerEnds)
{
    const int FIXES = 1000000; /* a load of some seconds */
    E2eTempDir dir("kestrim-convert");
    std::string viewer = viewer_beside(
        dir.path, "cp \"$FIXTURE\" \"$out\" && printf 'gpx\\tGPX\\t%s\\n' \"$FIXES\"");
    std::string track = write_fixes(dir.path + "/converted", FIXES);
    std::string file = write_file(dir.path + "/ride.gpx", GPX);
    std::vector<EndCase> cases = {
        {"no display opens", {"/usr/bin/env", "-u", "DISPLAY", "{viewer}", "{file}"}, 0, 1},
        {"its output, a pipe closed at once",
         {"/bin/sh", "-c", "\"$0\" \"$1\" | head -n 1", "{viewer}", "{file}"},
         0,
         -1},
        {"--stats into a pipe closed at once",
         {"/bin/sh", "-c", "\"$0\" --stats \"$1\" | head -n 1", "{viewer}", "{file}"},
         0,
         -1},
        {"TERM during the load", {"{viewer}", "{file}"}, SIGTERM, 128 + SIGTERM},
        {"INT during the load", {"{viewer}", "{file}"}, SIGINT, 128 + SIGINT},
        {"HUP during the load", {"{viewer}", "{file}"}, SIGHUP, 128 + SIGHUP},
    };
#ifndef KESTRIM_SANITIZED /* AddressSanitizer reserves its memory beyond any limit */
    cases.push_back(
        {"no memory for the load",
         {"/bin/sh", "-c", "ulimit -v 500000 && exec \"$0\" --stats \"$1\"", "{viewer}", "{file}"},
         0,
         1});
#endif
    E2eDisplayGuard display;
    ASSERT_TRUE(e2e_start_display(&display.d));
    for (const EndCase& c : cases) {
        E2eTempDir tmp("kestrim-convert-tmp");
        std::vector<std::string> argv;
        for (const std::string& word : c.command)
            argv.push_back(word == "{viewer}" ? viewer : word == "{file}" ? file : word);
        E2eProcessGuard run;
        ASSERT_TRUE(e2e_spawn(
            display.d, argv, &run.p,
            {"TMPDIR=" + tmp.path, "FIXTURE=" + track, "FIXES=" + std::to_string(FIXES)}));
        if (c.signal_number != 0) {
            ASSERT_TRUE(e2e_wait_output(&run.p, "Reading coordinates from ", 120)) << c.name;
            kill(run.p.pid, c.signal_number);
        }
        int code = -1;
        ASSERT_TRUE(e2e_wait_exit(&run.p, 120, &code)) << c.name;
        if (c.code >= 0) {
            EXPECT_EQ(code, c.code) << c.name << "\n" << run.p.out << e2e_stderr(run.p);
        }
        if (c.signal_number != 0) {
            EXPECT_EQ(run.p.out.find(LOAD_END), std::string::npos) << c.name << ": the load ended";
        }
        EXPECT_TRUE(e2e_entries(tmp.path).empty()) << c.name;
    }
}

/* The processes whose command line holds text. */
std::vector<pid_t> processes_naming(const std::string& text)
{
    std::vector<pid_t> found;
    for (const std::string& pid : e2e_entries("/proc")) {
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in("/proc/" + pid + "/cmdline", std::ios::binary);
        std::stringstream line;
        line << in.rdbuf();
        if (line.str().find(text) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return found;
}

/* The converter and gpsbabel of a test that failed are ended, by their
   pids, all the test's own: they name its TMPDIR or its own sleep. */
struct LeftOverGuard {
    std::vector<std::string> marks;
    ~LeftOverGuard()
    {
        for (const std::string& mark : marks)
            for (pid_t pid : processes_naming(mark))
                kill(pid, SIGKILL);
    }
};

struct KillCase {
    int signal_number;
    const char* converter; /* the stand-in's body ({sleep}: its sleep); null: the real one */
};

/* Signals the viewer cannot catch, during the conversion: the converter,
   what it runs and the private folder go with it, within seconds. */
TEST(ConversionEnds, AViewerKilledDuringTheConversionLeavesNoConverterNorFolder)
{
    const KillCase cases[] = {
        {SIGKILL, nullptr},
        {SIGQUIT, nullptr},
        {SIGALRM, nullptr},
        /* A converter deaf to TERM, its file in the folder: KILL ends it. */
        {SIGKILL, "trap '' TERM\n: >\"$TMPDIR/left-behind\"\nsleep {sleep}\n"},
    };
    E2eDisplayGuard display;
    ASSERT_TRUE(e2e_start_display(&display.d));
    int row = 0;
    for (const KillCase& c : cases) {
        E2eTempDir dir("kestrim-convert"), tmp("kestrim-convert-tmp");
        std::string sleep = std::to_string(9000000 + getpid() % 100000 * 10 + row++);
        LeftOverGuard guard = {{tmp.path, std::string("sleep\0", 6) + sleep}};
        std::string viewer = KESTRIM_BINARY;
        std::vector<std::string> env = {"TMPDIR=" + tmp.path};
        std::vector<std::string> options; /* gpsbabel reads the formats of --format */
        if (c.converter != nullptr) {
            std::string body = c.converter;
            body.replace(body.find("{sleep}"), 7, sleep);
            viewer = viewer_beside(dir.path, body.c_str());
        } else {
            /* gpsbabel that never ends, first on PATH. */
            std::string bin = dir.path + "/gpsbabel-bin";
            mkdir(bin.c_str(), 0755);
            make_executable(write_file(bin + "/gpsbabel", "#!/bin/sh\nexec sleep " + sleep + "\n"));
            env.push_back("PATH=" + bin + ":/usr/bin:/bin");
            options = {"--format", "gpx"};
        }
        std::string file = write_file(dir.path + "/ride.gpx", GPX);
        std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -c 0 && exec \"$0\" \"$@\"",
                                         viewer};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(file);
        E2eProcessGuard run;
        ASSERT_TRUE(e2e_spawn(display.d, argv, &run.p, env));
        for (int i = 0; i < 500 && processes_naming(guard.marks[1]).empty(); ++i)
            e2e_sleep(0.02);
        ASSERT_FALSE(processes_naming(guard.marks[1]).empty()) << "the conversion is under way";
        kill(run.p.pid, c.signal_number);
        int code = -1;
        ASSERT_TRUE(e2e_wait_exit(&run.p, 5, &code)) << "ended at once";
        EXPECT_EQ(code, 128 + c.signal_number);
        bool gone = false;
        for (int i = 0; i < 300 && !gone; ++i) {
            gone = e2e_entries(tmp.path).empty() && processes_naming(tmp.path).empty() &&
                   processes_naming(guard.marks[1]).empty();
            if (!gone)
                e2e_sleep(0.02);
        }
        EXPECT_TRUE(gone) << c.signal_number << ": " << processes_naming(tmp.path).size()
                          << " converters, " << processes_naming(guard.marks[1]).size()
                          << " sleeps, " << e2e_entries(tmp.path).size() << " files left";
    }
}

/* Runs command in a tmpfs of its own as TMPDIR (mount options; full: no
   byte left in it), in a mount namespace of its own, so that nothing is
   left mounted; what it printed, "status N", then what the tmpfs holds. */
const char IN_A_TMPFS[] =
    "mount -t tmpfs -o \"$1\" tmpfs \"$2\" || exit 99\n"
    "tmp=$2\n"
    "[ \"$3\" = full ] && dd if=/dev/zero of=\"$tmp/fill\" bs=4096 2>/dev/null\n"
    "shift 3\n"
    "env -u DISPLAY TMPDIR=\"$tmp\" \"$@\"\n"
    "echo \"status $?\"\n"
    "rm -f \"$tmp/fill\"\n"
    "ls -A \"$tmp\"\n";

/* n fixes a second apart along a meridian, without speeds. */
std::string gpx_of(int n)
{
    std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">\n"
                       "<trk><trkseg>\n";
    for (int i = 0; i < n; ++i) {
        char point[160];
        snprintf(
            point, sizeof point,
            "<trkpt lat=\"%.7f\" lon=\"14.3\"><time>2010-08-05T%02d:%02d:%02dZ</time></trkpt>\n",
            45.7 + i * 1e-5, 10 + i / 3600, i / 60 % 60, i % 60);
        text += point;
    }
    return text + "</trkseg></trk>\n</gpx>\n";
}

struct RoomCase {
    const char* name;
    const char* options; /* of the tmpfs */
    bool full;
    const char* converter; /* the stand-in's body; null: the real one */
    bool stats;
    const char* reason; /* the whole reason; null: any but none */
};

TEST(ConversionDisk, ATmpdirWithoutRoomEndsInOneLineThatSaysWhy)
{
    E2eTempDir dir("kestrim-convert");
    std::string mount_point = dir.path + "/tmpfs";
    mkdir(mount_point.c_str(), 0755);
    Ran probe;
    e2e_run(nullptr, {"unshare", "-m", "mount", "-t", "tmpfs", "tmpfs", mount_point}, 30, nullptr,
            &probe.err, &probe.code);
    if (probe.code != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << probe.err;
    /* 5,000 fixes: a track of 280 KB. */
    std::string file = write_file(dir.path + "/ride.gpx", gpx_of(5000));
    const RoomCase cases[] = {
        {"a disk that fills during the conversion", "size=200k", false, nullptr, true, nullptr},
        {"a disk that fills during the conversion, the viewer", "size=200k", false, nullptr, false,
         nullptr},
        {"a full disk", "size=64k", true, nullptr, false, nullptr},
        {"a full disk, the converter's words", "size=64k", true,
         "echo 'kestrim-import: no room for the track: No space left on device' >&2\nexit 1", false,
         "no room for the track: No space left on device"},
        {"no room for the private folder", "size=64k,nr_inodes=1", false, nullptr, true,
         "no private folder for the conversion in {tmp}: No space left on device"},
    };
    for (const RoomCase& c : cases) {
        std::string viewer = c.converter != nullptr ? viewer_beside(dir.path, c.converter)
                                                    : std::string(KESTRIM_BINARY);
        std::vector<std::string> argv = {"unshare", "-m",        "sh",
                                         "-c",      IN_A_TMPFS,  "sh",
                                         c.options, mount_point, c.full ? "full" : "",
                                         viewer};
        if (c.stats)
            argv.push_back("--stats");
        argv.insert(argv.end(), {"--format", "gpx", file}); /* a GPX read natively otherwise */
        Ran ran;
        e2e_run(nullptr, argv, 120, &ran.out, &ran.err, &ran.code);
        ASSERT_EQ(ran.code, 0) << c.name << "\n" << ran.out << ran.err;
        std::string head = c.stats ? "" : "file " + file + "\n";
        head += "kestrim: cannot open " + file + ": ";
        ASSERT_EQ(ran.out.compare(0, head.size(), head), 0) << c.name << "\n" << ran.out;
        size_t end = ran.out.find('\n', head.size());
        std::string reason = ran.out.substr(head.size(), end - head.size());
        if (c.reason != nullptr) {
            EXPECT_EQ(reason, filled(c.reason, file, mount_point)) << c.name;
        }
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_EQ(ran.out.substr(end + 1), "status 1\n")
            << c.name << ": nothing more, nothing left";
    }
}

} // namespace
