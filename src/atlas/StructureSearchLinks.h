// atlas/StructureSearchLinks.h
// The web-search addresses of the structure menu: the structure's search name, percent-encoded
// whole (every byte but letters, digits and "-._~"), as the query of an image, literature or web
// search whose host is a setting. Opening one is left to the caller.
// Any thread.
#pragma once

#include <string>

enum class StructureSearch { Images, Literature, Web };

// Every byte of the text outside the unreserved set as %XX (upper-case hexadecimal).
std::string PercentEncode(const std::string& text);
// "https://<host><path>?<parameter>=<encoded query>": results_images.php?q=, /pubmed/?term=,
// /search?q=.
std::string StructureSearchLink(StructureSearch search, const std::string& query);