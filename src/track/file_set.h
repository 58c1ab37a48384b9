/*
 * file_set.h - the files a command line names: each file as given, and
 * the GPS files of each folder and its subfolders.
 *
 * A folder's files are told by their first bytes as a direct open tells
 * them: a track file, or a GPS file of a kind read natively; any other
 * file in a folder is passed over without a word (a file named on the
 * command line is always taken: its open decides).  Subfolders are
 * walked once each, however many links lead to them, so that a link
 * back up the tree is no loop, and each file is taken once however it is
 * reached; a link that leads nowhere is passed over.
 *
 * Entry points: SetFile, gather_files(), is_folder(), is_gps_file().
 */
#ifndef KESTRIM_FILE_SET_H
#define KESTRIM_FILE_SET_H

#include <string>
#include <vector>

struct SetFile {
    std::string path; /* as the user gave it, or the folder's path and the names within */
    bool named;       /* given on the command line itself, not found in a folder */
};

/* The files paths names, in their order, each folder's entries by name.
   Says one line for each folder that cannot be read:
     kestrim: cannot read folder rides/locked: Permission denied */
std::vector<SetFile> gather_files(const std::vector<const char*>& paths);

/* True when path names a folder (a link to one too). */
bool is_folder(const char* path);

/* True when the regular file at path begins as a track file or a GPS
   file read natively. */
bool is_gps_file(const char* path);

#endif
