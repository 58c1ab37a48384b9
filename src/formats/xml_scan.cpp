/*
 * xml_scan.cpp - the XML files' elements streamed by expat.
 */
#include "xml_scan.h"

#include "read_position.h"

#include <expat.h>

#include <cstring>

namespace {

/* A reader's scan under way. */
struct Scan {
    const XmlScan* handlers;
    XML_Parser parser;
    XmlPath path;
    std::string text;
    std::vector<const char*> attributes; /* local names, for the handler */
    bool stopped;
};

/* The part of a name after its namespace prefix. */
const char* local_name(const char* name)
{
    const char* colon = strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Scan* s = (Scan*)data;
    if (s->stopped)
        return;
    s->path.emplace_back(local_name(name));
    s->text.clear();
    s->attributes.clear();
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        s->attributes.push_back(local_name(attributes[i]));
        s->attributes.push_back(attributes[i + 1]);
    }
    s->attributes.push_back(nullptr);
    if (!s->handlers->start(s->handlers->context, s->path, s->attributes.data())) {
        s->stopped = true;
        XML_StopParser(s->parser, XML_FALSE);
    }
}

void XMLCALL on_end(void* data, const XML_Char*)
{
    Scan* s = (Scan*)data;
    if (s->stopped)
        return;
    s->handlers->end(s->handlers->context, s->path, s->text);
    s->path.pop_back();
    s->text.clear();
}

void XMLCALL on_text(void* data, const XML_Char* text, int length)
{
    Scan* s = (Scan*)data;
    s->text.append(text, (size_t)length);
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/* Steps p past what may come before the root element: white space, the
   declaration, comments, processing instructions, a DOCTYPE (without an
   internal subset holding '>'). */
const char* skip_prolog(const char* p, const char* end)
{
    if (end - p >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    for (;;) {
        while (p < end && is_space(*p))
            ++p;
        if (end - p < 2 || p[0] != '<')
            return p;
        const char* close = nullptr;
        if (p[1] == '?')
            close = "?>";
        else if (end - p >= 4 && memcmp(p, "<!--", 4) == 0)
            close = "-->";
        else if (p[1] == '!')
            close = ">";
        else
            return p;
        const char* found = (const char*)memmem(p + 2, (size_t)(end - p - 2), close, strlen(close));
        if (found == nullptr)
            return end;
        p = found + strlen(close);
    }
}

} // namespace

XmlScanResult scan_xml(const char* bytes, size_t size, const XmlScan& scan)
{
    Scan s{&scan, XML_ParserCreate(nullptr), {}, {}, {}, false};
    XmlScanResult result{true, 0, ""};
    if (s.parser == nullptr)
        return XmlScanResult{false, 0, "out of memory"};
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, on_start, on_end);
    XML_SetCharacterDataHandler(s.parser, on_text);
    /* In pieces of a MiB: expat copies what it is given into a buffer of
       its own (as Debian builds it, with context bytes) and takes an int
       length, so a file given whole would be held twice. */
    const size_t piece = 1 << 20;
    size_t offset = 0;
    do {
        size_t length = size - offset < piece ? size - offset : piece;
        bool last = offset + length == size;
        if (XML_Parse(s.parser, bytes + offset, (int)length, last) == XML_STATUS_ERROR) {
            if (!s.stopped) {
                result.complete = false;
                result.line = (long)XML_GetCurrentLineNumber(s.parser);
                result.problem = XML_ErrorString(XML_GetErrorCode(s.parser));
            }
            break;
        }
        offset += length;
        read_position = offset;
    } while (offset < size);
    XML_ParserFree(s.parser);
    return result;
}

const char* xml_name(const XmlPath& path, size_t up)
{
    return up < path.size() ? path[path.size() - 1 - up].c_str() : "";
}

bool xml_within(const XmlPath& path, const char* name)
{
    for (const std::string& element : path)
        if (element == name)
            return true;
    return false;
}

const char* xml_attribute(const char** attributes, const char* name)
{
    for (int i = 0; attributes[i] != nullptr; i += 2)
        if (strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return nullptr;
}

/* The first bytes of a file in UTF-16 (with a byte order mark, or opening
   with '<' as its first code unit), narrowed to one byte a code unit into
   narrow ('?' for what is not ASCII): its length, or 0 when the file is
   not UTF-16. */
static size_t narrow_utf16(const unsigned char* start, size_t size, char* narrow, size_t room)
{
    int low; /* 0 for little endian, 1 for big */
    size_t from = 0;
    if (size >= 2 && start[0] == 0xFF && start[1] == 0xFE)
        low = 0, from = 2;
    else if (size >= 2 && start[0] == 0xFE && start[1] == 0xFF)
        low = 1, from = 2;
    else if (size >= 2 && start[0] == '<' && start[1] == 0)
        low = 0;
    else if (size >= 2 && start[0] == 0 && start[1] == '<')
        low = 1;
    else
        return 0;
    size_t length = 0;
    for (size_t i = from; i + 1 < size && length < room; i += 2) {
        unsigned char byte = start[i + low], other = start[i + 1 - low];
        narrow[length++] = other == 0 && byte < 0x80 ? (char)byte : '?';
    }
    return length;
}

/* The root of text in a single-byte encoding (UTF-8, Latin-1, ASCII). */
static bool narrow_root_is(const char* start, size_t size, const char* root)
{
    const char* end = start + size;
    const char* p = skip_prolog(start, end);
    if (p == end || *p != '<')
        return false;
    const char* name = ++p;
    while (p < end && !is_space(*p) && *p != '>' && *p != '/')
        ++p;
    const char* local = name;
    for (const char* q = name; q < p; ++q)
        if (*q == ':')
            local = q + 1;
    size_t length = strlen(root);
    return (size_t)(p - local) == length && memcmp(local, root, length) == 0 && p < end;
}

ReadResult xml_read_result(const XmlScanResult& scan, bool recognised, const char* format,
                           const FixSink& sink)
{
    std::string where = "line " + std::to_string(scan.line) + ": " + scan.problem;
    if (!recognised) {
        if (!scan.complete)
            return ReadResult{false, std::string("not a ") + format + " file (" + where + ")"};
        return ReadResult{false, std::string("not a ") + format + " file"};
    }
    if (!scan.complete) {
        /* A recording cut short (a full card, a crash) keeps what it holds. */
        std::string text = "the file breaks off at " + where + "; read as far as it is sound";
        sink.warning(sink.context, text.c_str());
    }
    return ReadResult{true, ""};
}

bool xml_root_is(const char* start, size_t size, const char* root)
{
    char narrow[1024];
    size_t length = narrow_utf16((const unsigned char*)start, size, narrow, sizeof narrow);
    if (length > 0)
        return narrow_root_is(narrow, length, root);
    return narrow_root_is(start, size, root);
}
