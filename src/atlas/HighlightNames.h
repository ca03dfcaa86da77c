// atlas/HighlightNames.h
// Where naming a highlighted structure writes: the document's highlighted-structure text and the
// key views' copy of it. The registry's highlight calls are handed one by their caller (the
// scene's actions); whoever owns the two texts implements it. GUI thread.
#pragma once

#include <string>

class HighlightNames {
 public:
  virtual ~HighlightNames() = default;
  // The document's text; null while there is no document (highlighting then does nothing).
  virtual std::string* DocumentHighlightedName() = 0;
  // The key views' copy; null while that form does not exist.
  virtual std::string* KeyHighlightedName() = 0;

  // Writes each text that exists (a panel's row, a link: the key views get a text of their own).
  virtual void SetHighlightedNames(const std::string& document_name, const std::string& key_name) {
    if (std::string* text = DocumentHighlightedName()) *text = document_name;
    if (std::string* text = KeyHighlightedName()) *text = key_name;
  }
  // Names a structure in the key views alone (a row of the search list).
  virtual void SetKeyHighlightedName(const std::string& name) {
    if (std::string* text = KeyHighlightedName()) *text = name;
  }
};
