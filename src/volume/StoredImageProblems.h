// volume/StoredImageProblems.h
// What of an image's stored values and pixel data refuses it before anything is allocated or
// decoded for it: a damaged value that would still make a volume (a frame count that is no whole
// number or too large, a position or rescale that is no finite number), a colour image, an image
// larger than any volume the import makes, and pixel data that cannot hold the image (plain data
// shorter than its rows, columns and frames; compressed data of fewer fragments than frames, or
// of fewer bytes than any RLE coding of them needs, or that would decode to more than 100 times
// its own bytes when above 16 MB). A small file that asks for gigabytes is
// refused on these grounds at once. Stateless; any thread.
#pragma once

#include <string>

class ImportDicomImage;

// "file: reason" for the first problem found, "" when there is none.
std::string StoredImageProblem(ImportDicomImage& image);

