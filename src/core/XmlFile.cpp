#include "core/XmlFile.h"

#include <fstream>
#include <vector>

#include "core/ReplaceFile.h"

namespace {
// The longest step TinyXML takes over one character is four bytes past its lead byte.
constexpr std::size_t kSpareZeroBytes = 8;

// What is wrong in a document that parsed part of the way, by TinyXML's error.
const char* DamageText(int error) {
  switch (error) {
    case TiXmlBase::TIXML_ERROR_PARSING_ELEMENT: return "an element is broken";
    case TiXmlBase::TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME: return "an element has no name";
    case TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE: return "the text of an element is broken";
    case TiXmlBase::TIXML_ERROR_READING_ATTRIBUTES:
      return "the attributes of an element are broken";
    case TiXmlBase::TIXML_ERROR_PARSING_EMPTY: return "an empty element is broken";
    case TiXmlBase::TIXML_ERROR_READING_END_TAG: return "an end tag is missing or does not match";
    case TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN: return "a tag is not XML";
    case TiXmlBase::TIXML_ERROR_PARSING_COMMENT: return "a comment is not closed";
    case TiXmlBase::TIXML_ERROR_PARSING_DECLARATION: return "the XML declaration is broken";
    case TiXmlBase::TIXML_ERROR_EMBEDDED_NULL:
      return "it ends inside an element or holds a zero byte";
    case TiXmlBase::TIXML_ERROR_PARSING_CDATA: return "a CDATA section is not closed";
    default: return "it does not follow the rules of XML";
  }
}

// The file's bytes, read in large pieces straight into the text, without the stream's own
// buffer: a settings file is read whole, and a buffer of its own per file is pure cost. False
// when it cannot be opened.
bool ReadXmlFileBytes(const std::string& path, std::string& bytes) {
  std::ifstream in;
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(path, std::ios::binary);
  if (!in) return false;
  char piece[16384];
  while (in.read(piece, sizeof piece) || in.gcount() > 0)
    bytes.append(piece, static_cast<std::size_t>(in.gcount()));
  return true;
}

// Whether the bytes can be text at all: XML allows no control character but tab, line feed and
// carriage return, and random bytes hold one (a zero byte too) in every ten or so.
bool IsText(const std::string& bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
  }
  return true;
}

// Where the tag opened at `at` ends: its first '>' outside a quoted value; npos when none.
std::size_t TagEnd(const std::string& text, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (quote != 0) {
      if (text[i] == quote) quote = 0;
    } else if (text[i] == '"' || text[i] == '\'') {
      quote = text[i];
    } else if (text[i] == '>') {
      return i;
    }
  }
  return std::string::npos;
}

// Whether the text is sound markup up to where it stops: inside markup, or before every element
// it opens is closed. That is a file cut short, whatever TinyXML then says of the place where it
// stopped; a text damaged before its end (an end tag that does not match) is not.
// Text that has begun as XML (a declaration) but stops before its first element is cut short too.
bool EndsEarly(const std::string& text) {
  std::vector<std::string> open;
  bool any_element = false;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
    std::string closing = ">";
    if (text.compare(at, 4, "<!--") == 0)
      closing = "-->";
    else if (text.compare(at, 9, "<![CDATA[") == 0)
      closing = "]]>";
    else if (text.compare(at, 2, "<?") == 0)
      closing = "?>";
    const bool tag = closing == ">" && text.compare(at, 2, "<!") != 0;
    const std::size_t end = closing == ">" ? TagEnd(text, at) : text.find(closing, at + 2);
    if (end == std::string::npos) return true;
    if (tag) {
      const bool end_tag = text[at + 1] == '/';
      const std::size_t name_at = at + (end_tag ? 2 : 1);
      const std::string name =
          text.substr(name_at, text.find_first_of(" \t\n/>", name_at) - name_at);
      if (end_tag && (open.empty() || open.back() != name)) return false;
      if (end_tag)
        open.pop_back();
      else if (text[end - 1] != '/')
        open.push_back(name);
      any_element = true;
    }
    at = end + closing.size();
  }
  return !open.empty() || (!any_element && text.compare(0, 5, "<?xml") == 0);
}
}  // namespace

std::string XmlProblemText(const TiXmlDocument& document) {
  if (!document.Error()) return "";
  switch (document.ErrorId()) {
    case TiXmlBase::TIXML_ERROR_OPENING_FILE: return "the file cannot be opened";
    case TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY:
      return "it is not an XML document: no element in it";
    default: break;
  }
  std::string text = std::string("it is damaged XML: ") + DamageText(document.ErrorId());
  // TinyXML counts from 1; 0 means it did not say where.
  if (document.ErrorRow() > 0 && document.ErrorCol() > 0)
    text += ", at line " + std::to_string(document.ErrorRow()) + ", column " +
            std::to_string(document.ErrorCol());
  return text;
}

std::string XmlFileProblemText(const TiXmlDocument& document, const std::string& path) {
  std::string bytes;
  if (document.Error() && document.ErrorId() != TiXmlBase::TIXML_ERROR_OPENING_FILE &&
      ReadXmlFileBytes(path, bytes)) {
    if (bytes.empty()) return "the file is empty";
    if (!IsText(bytes)) return "it is not a text file";
    if (EndsEarly(bytes)) return "the file is cut short";
  }
  return XmlProblemText(document);
}

std::string LoadXmlFileWith(TiXmlDocument& document, const std::string& path, const char* element) {
  if (LoadXmlFile(document, path)) {
    if (document.FirstChildElement(element) != nullptr) return "";
    if (document.RootElement() != nullptr)
      return std::string("it holds no ") + element + " element";
    document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr,
                      TIXML_ENCODING_UNKNOWN);
  }
  return XmlFileProblemText(document, path);
}

void ParseXmlText(TiXmlDocument& document, const std::string& text, TiXmlEncoding encoding) {
  std::string padded = text;
  padded.append(kSpareZeroBytes, '\0');
  document.Parse(padded.c_str(), nullptr, encoding);
}

bool LoadXmlFile(TiXmlDocument& document, const std::string& path, TiXmlEncoding encoding) {
  document.Clear();
  document.SetValue(path);
  std::string bytes;
  if (!ReadXmlFileBytes(path, bytes)) {
    document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  if (bytes.empty()) {
    document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      text += bytes[i];
    } else {
      text += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
  }
  ParseXmlText(document, text, encoding);
  return !document.Error();
}

std::string SaveXmlFile(const TiXmlDocument& document, const std::string& path) {
  TiXmlPrinter printer;
  document.Accept(&printer);
  return ReplaceFileContents(path, printer.Str());
}
