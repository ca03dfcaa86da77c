// atlasviews/AtlasAlignmentFile.h
// Where the placement of the atlas over a scan is kept: <base>/Viewer/Zodu/SaveFiles/
// Alignment.<K>.xml, K being the SHA-1 (40 upper-case hex digits) of the cache key of the current
// volume set's first volume (the scene's set, handed in), so a scan's atlas file never shares a
// name with its per-volume file.
// The document holds two top-level elements (stored files rely on it), each of Version 2:
//   <Template Version="2"> TX TY TZ RX RY RZ SX SY SZ MX </Template>   the atlas (BodyArea)
//   <Texture Version="2">  TX TY TZ RX RY RZ SX SY SZ MX </Texture>    the scan volume set
// each child an empty element whose "Value" is "%1.5f" (MX: MatrixToString). LoadAlignment and
// SaveAlignment read and write it; an older layout with one "Alignment" root under a fixed name is
// converted once and then deleted. An atlas file that does not read is moved aside (its name
// + kUnreadableSuffix, then + ".2", ".3" ... while that name is taken) before anything can write
// over it, with a message naming the kept file and saying what is wrong; so is a text without a
// Template element. A save that fails, and a folder in the file's place when it loads, are told
// once (volume/AlignmentFileNotice.h); the README calls this file the scan's alignment file.
// GUI thread; the volume set's transform is read and written under the set's lock.
#pragma once

#include <memory>
#include <string>

#include "core/UnreadableFile.h"

class BodyArea;
class VolumeTexture;

// K of the set's scan; "" without a set, with an empty set or an empty cache key.
std::string AtlasAlignmentKey(const std::shared_ptr<VolumeTexture>& set);
// The atlas file of key K.
std::string AtlasAlignmentPath(const std::string& key);
// The older layout's one fixed file (K of the empty text).
std::string OlderAtlasAlignmentPath();

// Reads the set's atlas file into the area's alignment values and the volume set (converting the
// older layout); writes it and every volume's own file (false when the atlas file could not be
// written, which leaves the area's AlignmentUnsaved set, or there is no scan); shows or hides
// both sides of the reference outlines' structures.
void LoadAlignment(BodyArea& area, const std::shared_ptr<VolumeTexture>& set);
bool SaveAlignment(BodyArea& area, const std::shared_ptr<VolumeTexture>& set);
// SaveAlignment while the area holds a change that no file holds yet (BodyArea::AlignmentUnsaved);
// otherwise nothing.
void SaveUnsavedAlignment(BodyArea& area, const std::shared_ptr<VolumeTexture>& set);
void SetOutlinedStructuresVisibility(BodyArea& area, bool left, bool right);
