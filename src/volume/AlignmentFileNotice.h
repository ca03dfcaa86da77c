// volume/AlignmentFileNotice.h
// What the user is told of an alignment file that cannot be read or saved, logged and shown on the
// message box. The files are named as the README names them: the scan's alignment file (where the
// atlas lies over the scan, atlasviews/AtlasAlignmentFile.h) and a volume's own alignment file
// (its placement, window and threshold, volume/BasicVolumeTexture.h).
// A save that fails is told once: the alignment tool saves at the end of every drag, and a file
// that cannot be written (a folder in its place, a full disk) would be told again at each one. It
// is told again only after a save to it has succeeded. GUI thread, where the files are read and
// written (the message box is shown there); the record of told failures is locked all the same.
#pragma once

#include <string>

enum class AlignmentFileKind { kScans, kVolumesOwn };

// The file at `path` does not read, for `reason`; `kept` is the name it was moved aside to, ""
// when it could not be moved.
void TellUnreadableAlignmentFile(AlignmentFileKind kind, const std::string& path,
                                 const std::string& reason, const std::string& kept);

// The outcome of a save of the file at `path`: `problem` is "" when it was saved, otherwise why
// not (ReplaceFileContents's words), told unless already told since its last successful save,
// with what the user can do about that reason (free space for a full disk only).
void ReportAlignmentSave(AlignmentFileKind kind, const std::string& path,
                         const std::string& problem);
