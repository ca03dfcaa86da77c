// atlas/StructureSearchLinks.h
// The web-search addresses of the structure menu: the structure's search name, percent-encoded
// whole (every byte but letters, digits and "-._~"), as the query of an image, literature or web
// search whose host is a setting. The links open through a replaceable opener (the platform's
// safe opener by default) so that tests record the call instead of starting a browser.
// Any thread for the links; the opener is set on the GUI thread.
#pragma once

#include <functional>
#include <string>

enum class StructureSearch { Images, Literature, Web };

// Every byte of the text outside the unreserved set as %XX (upper-case hexadecimal).
std::string PercentEncode(const std::string& text);
// "https://<host><path>?<parameter>=<encoded query>": results_images.php?q=, /pubmed/?term=,
// /search?q=.
std::string StructureSearchLink(StructureSearch search, const std::string& query);
// Opens a link; by default ShellOpenLink (http and https only, no shell, refusals logged).
std::function<void(const std::string& link)>& StructureLinkOpener();
