// tools/InfoWorkFile.h
// The ".info" work file: an XML document whose root "Document" carries when, by whom and on which
// host it was made, and holds the scene state the scene owner writes (its "Dazo" element).
//   <?xml version="1.0" ?>
//   <Document CreationDateTime="20261215 013000" CreationUserName="..." CreationHostName="...">
//     <Dazo ...>...</Dazo>
//   </Document>
// Any thread; the caller holds the GUI-tree lock while the scene is read or changed.
#pragma once

#include <string>

class Scene;
class TiXmlDocument;

// The chosen path with ".info" appended unless its first ".info" stands at its end
// (study -> study.info, study.info stays, a.info.b -> a.info.b.info).
std::string InfoWorkFilePath(const std::string& chosen);
// Fills `document` with the declaration, the "Document" element and the scene's state; returns
// whether the scene wrote its state (the document is complete either way).
bool BuildInfoWorkDocument(TiXmlDocument& document, Scene& scene);
// Restores the scene from a parsed work file's "Document" element (false when it has none or the
// scene refuses it).
bool RestoreFromInfoWorkDocument(TiXmlDocument& document, Scene& scene);
