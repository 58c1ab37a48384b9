/*
 * kestrim_run.cpp - starting kestrim under Xvfb for end-to-end tests.
 */
#include "kestrim_run.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

// The transcript lines the helpers below search stdout for; each is matched as a plain substring
// of everything the viewer has printed so far.
const char LOAD_DONE[] = "BesselFrames size = ";
const char LOAD_END[] = "heights: ";
const char STATISTICS_START[] = "fixes: ";
const double KESTRIM_START_SECONDS = 30.0;

std::string source_path(const std::string& relative)
{
    // KESTRIM_SOURCE_DIR comes without a trailing slash, so one is put between it and relative.
    return std::string(KESTRIM_SOURCE_DIR) + "/" + relative;
}

std::string build_path(const std::string& program)
{
    // Keeps everything up to and including the last '/' of the viewer's path; with no '/' at all,
    // rfind gives npos, npos + 1 wraps to 0, and program alone is returned.
    std::string viewer = KESTRIM_BINARY;
    return viewer.substr(0, viewer.rfind('/') + 1) + program;
}

bool start_kestrim(KestrimRun* run, const std::vector<std::string>& args, double timeout_s,
                   const std::vector<std::string>& prefix)
{
    // On any false return the display and viewer guards in run stop whatever was already started.
    if (!e2e_start_display(&run->display.d))
        return false;
    std::vector<std::string> argv = prefix;
    argv.push_back(KESTRIM_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    if (!e2e_spawn(run->display.d, argv, &run->viewer.p))
        return false;
    /* The transcript first: it ends at once if the viewer dies, while the
       window of a long load may take a while. */
    if (!e2e_wait_output(&run->viewer.p, LOAD_END, timeout_s))
        return false;
    run->window = e2e_find_window(run->display.d, "Trevan", timeout_s);
    if (run->window.empty())
        return false;
    /* The rest of that line, and the statistics block, which is printed
       at once, in one write. */
    std::string block = std::string("\n") + STATISTICS_START;
    // The wait above succeeded, so LOAD_END is present and at is a real offset; later searches
    // start there so an earlier match cannot satisfy them.
    size_t at = run->viewer.p.out.find(LOAD_END);
    if (!e2e_wait_new_output(&run->viewer.p, at, block, timeout_s))
        return false;
    at = run->viewer.p.out.find(block, at);
    // The statistics block is done once its start line follows it; that is the last thing
    // start_kestrim waits for.
    return e2e_wait_new_output(&run->viewer.p, at, "\nstart: ", timeout_s);
}

void expect_no_sanitizer_report(const KestrimRun& run)
{
    std::string err = e2e_stderr(run.viewer.p);
    // The three markers are ASan's, UBSan's runtime error line and LeakSanitizer's; the whole
    // stderr goes into the failure message.
    EXPECT_EQ(err.find("AddressSanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error:"), std::string::npos) << err;
    EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << err;
}

std::string nmea_sentence(const std::string& body)
{
    unsigned sum = 0;
    // The checksum is the XOR of every byte of body, so it stays within 0..255; body "A" gives
    // 0x41 and the sentence "$A*41\n".
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char checksum[8];
    snprintf(checksum, sizeof checksum, "*%02X\n", sum);
    return "$" + body + checksum;
}

std::string track_line(double utc_seconds, double latitude, double longitude, double mph,
                       double altitude)
{
    // Fractional seconds are dropped; 1281018308 is printed as 2010-08-05T14:25:08.
    time_t when = static_cast<time_t>(utc_seconds);
    tm utc;
    gmtime_r(&when, &utc);
    char line[192];
    int n = snprintf(line, sizeof line, "D=%04d-%02d-%02dT%02d:%02d:%02d,P=%.7f %.7f,V=%.3f",
                     utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                     utc.tm_sec, latitude, longitude, mph);
    // n is the length of the fixed part, so A= is appended right after it inside the same buffer.
    if (!std::isnan(altitude))
        snprintf(line + n, sizeof line - n, ",A=%.1f", altitude);
    return std::string(line) + "\n";
}

bool key_said(KestrimRun* run, const std::string& keysym, const std::string& said, double timeout_s)
{
    // Only output printed after the key counts, so an earlier copy of said cannot answer.
    size_t before = run->viewer.p.out.size();
    if (!e2e_key(run->display.d, run->window, keysym))
        return false;
    return said.empty() || e2e_wait_new_output(&run->viewer.p, before, said, timeout_s);
}

bool write_long_track(const std::string& path, int count, double altitude)
{
    std::ofstream out(path, std::ios::binary);
    const int lines_a_write = 1000;
    // Lines are built and written 1000 at a time; the loop stops as soon as the stream has failed.
    for (int first = 0; first < count && out; first += lines_a_write) {
        std::string text;
        for (int i = first; i < count && i < first + lines_a_write; ++i)
            text += track_line(1281018308 + i, 45.0 + (i % 100000) * 1e-6, 14.25, 5, altitude);
        out << text;
    }
    return static_cast<bool>(out);
}

bool wait_for_load_bar(KestrimRun* run, double timeout_s)
{
    const E2eRgb bar = {26, 77, 153}; /* steel blue */
    if (run->window.empty())
        run->window = e2e_find_window(run->display.d, "Trevan", timeout_s);
    // waited counts 0.1 s a round, the length of the output wait that closes it.
    for (double waited = 0; !run->window.empty() && waited < timeout_s; waited += 0.1) {
        E2eImage shot;
        if (e2e_screenshot(run->display.d, run->window, &shot) &&
            e2e_count_near(shot, bar, 12) > 50)
            return true;
        if (run->viewer.p.out.find(LOAD_END) != std::string::npos)
            return false; /* over before it could be seen */
        // Reads new output for 0.1 s, which both paces the polling and lets the LOAD_END check see
        // the load ending.
        e2e_wait_output(&run->viewer.p, LOAD_END, 0.1);
    }
    return false;
}
