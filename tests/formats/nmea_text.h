/*
 * nmea_text.h - NMEA sentences written for the readers' tests.
 *
 * Entry points: sentence(), log_of().
 */
#ifndef KESTRIM_TESTS_FORMATS_NMEA_TEXT_H
#define KESTRIM_TESTS_FORMATS_NMEA_TEXT_H

#include <cstdio>
#include <string>
#include <vector>

/* "$BODY*CS\r\n" with the body's checksum. */
inline std::string sentence(const std::string& body)
{
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

/* A log of the bodies, each with its checksum; a body that begins with
   '$' is written as it stands (a sentence without one, or a wrong one). */
inline std::string log_of(const std::vector<std::string>& bodies)
{
    std::string text;
    for (const std::string& body : bodies)
        text += body[0] == '$' ? body + "\r\n" : sentence(body);
    return text;
}

#endif
