/*
 * file_set.cpp - the walk over folders for their GPS files.
 *
 * Each folder is known by its device and inode, so that one reached
 * again (through a link, or a link to a folder above it) is not walked
 * twice, and a file met again is read once.  Entries are taken in byte order of their names, so that a set
 * is the same set in the same order wherever it is walked.  A file is
 * opened without blocking and only its first bytes are read to tell it.
 *
 * Entry points: see file_set.h.
 */
#include "file_set.h"

#include "gps_reader.h"
#include "../base/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

/* The folders and files met so far, by device and inode. */
typedef std::set<std::pair<dev_t, ino_t>> FoldersSeen;

bool is_folder(const char* path)
{
    struct stat s;
    return stat(path, &s) == 0 && S_ISDIR(s.st_mode);
}

bool is_gps_file(const char* path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat s;
    bool regular = fstat(fd, &s) == 0 && S_ISREG(s.st_mode);
    static thread_local char start[GPS_KIND_BYTES];
    ssize_t got = -1;
    if (regular)
        while ((got = pread(fd, start, sizeof start, 0)) < 0 && errno == EINTR)
            continue;
    close(fd);
    if (got <= 0)
        return false;
    size_t size = static_cast<size_t>(got);
    return starts_like_a_track(start, size) || native_format_of(start, size) != nullptr;
}

/* The names in the folder at path, sorted; false when it cannot be read. */
static bool folder_entries(const std::string& path, std::vector<std::string>* names)
{
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    while (dirent* entry = readdir(folder)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names->push_back(entry->d_name);
    }
    closedir(folder);
    std::sort(names->begin(), names->end());
    return true;
}

static void walk_folder(const std::string& path, FoldersSeen* seen, std::vector<SetFile>* files);

/* One entry of a folder: a subfolder walked, a GPS file taken, anything
   else passed over. */
static void take_entry(const std::string& path, FoldersSeen* seen, std::vector<SetFile>* files)
{
    struct stat s;
    if (stat(path.c_str(), &s) != 0)
        return; /* a link to nowhere, or around in a loop */
    if (S_ISDIR(s.st_mode)) {
        if (seen->insert(std::make_pair(s.st_dev, s.st_ino)).second)
            walk_folder(path, seen, files);
    } else if (S_ISREG(s.st_mode) && is_gps_file(path.c_str()) &&
               seen->insert(std::make_pair(s.st_dev, s.st_ino)).second) {
        files->push_back(SetFile{path, false});
    }
}

static void walk_folder(const std::string& path, FoldersSeen* seen, std::vector<SetFile>* files)
{
    std::vector<std::string> names;
    if (!folder_entries(path, &names)) {
        say("kestrim: cannot read folder %s: %s\n", path.c_str(), strerror(errno));
        return;
    }
    std::string prefix = !path.empty() && path.back() == '/' ? path : path + "/";
    for (const std::string& name : names)
        take_entry(prefix + name, seen, files);
}

std::vector<SetFile> gather_files(const std::vector<const char*>& paths)
{
    std::vector<SetFile> files;
    FoldersSeen seen;
    for (const char* path : paths) {
        struct stat s;
        bool there = stat(path, &s) == 0;
        bool first_time = !there || seen.insert(std::make_pair(s.st_dev, s.st_ino)).second;
        if (there && S_ISDIR(s.st_mode)) {
            if (first_time)
                walk_folder(path, &seen, &files);
        } else if (first_time) {
            files.push_back(SetFile{path, true});
        }
    }
    return files;
}
