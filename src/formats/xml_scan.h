/*
 * xml_scan.h - an XML file's elements in file order, streamed by expat, for
 * the readers of GPX, TCX and KML.
 *
 * The scan holds no tree: beside the caller's bytes it keeps the names of
 * the open elements and the text of the innermost one, so a reader's
 * memory stays that of its records however large the file.  Names are
 * local: a namespace prefix is cut off ("gpxtpx:speed" is "speed"), as the
 * files name one thing with many prefixes.  The sniff reads only the first
 * bytes for the root element's name.
 *
 * Entry points: XmlPath, XmlScan, XmlScanResult, scan_xml(), xml_name(),
 * xml_within(), xml_attribute(), xml_root_is(), xml_read_result().
 */
#ifndef KESTRIM_XML_SCAN_H
#define KESTRIM_XML_SCAN_H

#include "fix_sink.h"

#include <cstddef>
#include <string>
#include <vector>

/* The local names of the open elements, the root first and the element at
   hand last. */
typedef std::vector<std::string> XmlPath;

/* What the scan hands on, in file order; context is the reader's. */
struct XmlScan {
    /* An element begins; attributes are name, value pairs ending in a null
       (names local).  False stops the scan. */
    bool (*start)(void* context, const XmlPath& path, const char** attributes);
    /* An element ends, with the text it held (of its last run of text:
       whole for an element that holds only text). */
    void (*end)(void* context, const XmlPath& path, const std::string& text);
    void* context;
};

/* How a scan ended. */
struct XmlScanResult {
    bool complete; /* the whole file read as sound XML (or stopped by start) */
    long line;     /* where it broke off, when not complete */
    std::string problem;
};

/* Scans bytes[0..size) through the handlers of scan. */
XmlScanResult scan_xml(const char* bytes, size_t size, const XmlScan& scan);

/* The name of the element up levels above the one at hand (0: itself);
   "" above the root. */
const char* xml_name(const XmlPath& path, size_t up);

/* True when the element at hand or one that encloses it is named name. */
bool xml_within(const XmlPath& path, const char* name);

/* The value of the attribute named name (local), or nullptr. */
const char* xml_attribute(const char** attributes, const char* name);

/* True when the first bytes of a file (start[0..size)) open an XML
   document whose root element's local name is root: a byte order mark,
   the XML declaration, comments, processing instructions and a DOCTYPE may
   come first; UTF-16 (as expat reads it too) is told by its byte order
   mark or its first '<'. */
bool xml_root_is(const char* start, size_t size, const char* root);

/* How a reader's read of a file of format ("GPX") ended, from its scan:
   not ok when the root was not the format's (recognised false) or the XML
   broke before it; when it broke off later, what was read stands and the
   sink is warned where the file broke off. */
ReadResult xml_read_result(const XmlScanResult& scan, bool recognised, const char* format,
                           const FixSink& sink);

#endif
