// viewer/shell/ConfigFile.h
// config.cfg: the client size of the main window kept between runs, as two decimal integers
// (width, a line feed, height, a line feed) in the base folder. The installation's default copy is
// Viewer/config.cfg, copied to the base folder when the base file is missing or holds no usable
// size. A usable size is two integers that the Width and Height settings accept
// (core/ProgramSettings.h); a file that holds none is logged with its line and value. Main thread.
#pragma once

#include <string>

struct ConfigSize {
  int width = 0;   // 0 x 0 when no usable size could be read
  int height = 0;
};

// The usable size in the text (two integers separated by white space, anything after them
// ignored), or 0 x 0 and in *problem the line and why:
// "line 2: Height 4000 is outside 50..2400".
ConfigSize ParseConfigText(const std::string& text, std::string* problem);

// Reads base_folder/config.cfg, else base_folder/Viewer/config.cfg (then written to the base file).
// A file that is there but holds no usable size is logged with its path and the problem.
ConfigSize ReadConfigSize(const std::string& base_folder);
// Sets Width and Height of WindowState from ReadConfigSize (0 x 0 when none could be read).
void ReadConfigFile(const std::string& base_folder);
// Writes base_folder/config.cfg; a size the settings refuse (which the next start could not read)
// is not written. A failure is logged with the reason and answered false, the reason also in
// `problem` when given; the old file stays.
bool WriteConfigFile(const std::string& base_folder, int width, int height,
                     std::string* problem = nullptr);
