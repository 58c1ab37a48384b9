/*
 * line_reader.h - the lines of a text, handed on as its chunks arrive.
 *
 * Each line's first 255 characters are handed on, leading white space
 * skipped; blank lines are not handed on; the rest of a longer line is
 * dropped, however long.  A line ends at a newline, a carriage return, or
 * both in that order, so that files written with any of the three line
 * endings read alike.
 *
 * One loop reads every text, whatever it comes from: read_chunked_lines()
 * takes its chunks from a ChunkReader, hands on their lines and counts
 * them into the load's progress.  A file on disk comes through
 * read_file_lines(), as the viewer reads one, and a stream through
 * read_lines(), as the tests and the fuzzer give one.
 *
 * Entry points: LineHandler, LineReader, ChunkReader, LINE_BUFFER_BYTES,
 * start_lines(), feed_lines(), finish_lines(), read_chunked_lines(),
 * read_file_lines(), read_lines().
 */
#ifndef KESTRIM_LINE_READER_H
#define KESTRIM_LINE_READER_H

#include <cstddef>
#include <istream>

enum { LINE_BUFFER_BYTES = 256 }; /* a line handed on holds at most 255 characters */

/* Called with each line's first 255 characters, leading white space skipped,
   and the line's number in the file (from 1). */
typedef void (*LineHandler)(const char* line, long long line_number, void* context);

/* A line being gathered across the chunks of a text. */
struct LineReader {
    char line[LINE_BUFFER_BYTES];
    int kept;              /* bytes of the line kept so far */
    long long line_number; /* of the line being gathered */
    bool in_line;          /* false while skipping the white space before a line */
    bool after_cr;         /* the last line ended at a carriage return */
};

/* A reader at the start of a text whose first line has number first_line. */
void start_lines(LineReader* reader, long long first_line = 1);

/* Hands on every line that the next size bytes of the text complete. */
void feed_lines(LineReader* reader, const char* bytes, size_t size, LineHandler handle,
                void* context);

/* Hands on the last line when the text does not end with a line end. */
void finish_lines(LineReader* reader, LineHandler handle, void* context);

/* Reads the next bytes of a text into chunk, at most size of them: how
   many, 0 at its end, or -1 when the read failed, errno saying why. */
typedef long long (*ChunkReader)(void* source, char* chunk, long long size);

/* Every line of the first limit bytes of a text, from line first_line on,
   each chunk counted into the load's progress once its lines are handed
   on (count_bytes_read()).  Returns 0 once the text or the limit is
   reached, or the errno of a failed read, after the lines before it have
   been handed on, the last one too.  What read_chunk throws goes through,
   the line it was in not handed on. */
int read_chunked_lines(ChunkReader read_chunk, void* source, long long limit, LineHandler handle,
                       void* context, long long first_line = 1);

/* Every line of the first limit bytes of the file open at fd, as
   read_chunked_lines() gives them. */
int read_file_lines(int fd, long long limit, LineHandler handle, void* context);

/* Every line of a stream, from line first_line on; throws what the
   stream's buffer throws. */
void read_lines(std::istream& in, LineHandler handle, void* context, long long first_line = 1);

#endif
