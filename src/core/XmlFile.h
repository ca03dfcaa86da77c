// core/XmlFile.h
// XML files and texts read into TinyXML documents. TinyXML steps over a multi-byte UTF-8
// character by the length its lead byte announces, so a text that ends inside one made it read
// past the end of its buffer (a damaged file is enough); these hand it the text with zero bytes
// to spare behind it. Any thread: each call works on the caller's document only.
#pragma once

#include <tinyxml.h>

#include <string>

// Reads the file as TiXmlDocument::LoadFile does (CR LF and lone CR become LF, the document takes
// the path as its name) and parses it. False, with the document's error set, when the file cannot
// be opened, is empty or does not parse.
bool LoadXmlFile(TiXmlDocument& document, const std::string& path,
                 TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// Why the document did not read, in words a user follows: "it is not an XML document: no element
// in it", or "it is damaged XML: <what is wrong>, at line L, column C" (the place when known).
// "" for a document without an error.
std::string XmlProblemText(const TiXmlDocument& document);
// The same for a document LoadXmlFile could not read from `path`, which is read again to tell
// "the file is empty", "it is not a text file" (it holds a control character XML does not allow,
// as random bytes do) and "the file is cut short" (its text ends inside markup or before every
// element it opens is closed) from other damage.
std::string XmlFileProblemText(const TiXmlDocument& document, const std::string& path);

// Reads a file that must hold a top-level element named `element`: "" when it does, else why not,
// in XmlFileProblemText's words. TinyXML takes a text without any element (a file cut inside or
// right after its declaration) without a word; that is "the file is cut short" here, and other
// elements alone are "it holds no <element> element".
std::string LoadXmlFileWith(TiXmlDocument& document, const std::string& path, const char* element);

// Writes the document as TiXmlDocument::SaveFile does, through the one writer of kept files
// (core/ReplaceFile.h): the file is the old one or the whole new one. "" when it is written, else
// why not in the system's words.
std::string SaveXmlFile(const TiXmlDocument& document, const std::string& path);

// Parses the text up to its first zero byte, as TiXmlDocument::Parse does.
void ParseXmlText(TiXmlDocument& document, const std::string& text,
                  TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
