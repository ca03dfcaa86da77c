// viewer/shell/ConfigFile.h
// config.cfg: the client size of the main window kept between runs, as two decimal integers
// (width, a line feed, height, a line feed) in the base folder. The installation's default copy is
// Viewer/config.cfg, copied to the base folder when the base file is missing or holds no usable
// size. A usable size is two integers within 50..3840 x 50..2400. Main thread.
#pragma once

#include <string>

struct ConfigSize {
  int width = 0;   // 0 x 0 when no usable size could be read
  int height = 0;
};

// The usable size in the text (two integers separated by white space), or 0 x 0.
ConfigSize ParseConfigText(const std::string& text);

// Reads base_folder/config.cfg, else base_folder/Viewer/config.cfg (then written to the base file).
ConfigSize ReadConfigSize(const std::string& base_folder);
// Sets Width and Height of WindowState from ReadConfigSize (0 x 0 when none could be read).
void ReadConfigFile(const std::string& base_folder);
// Writes base_folder/config.cfg; a failure is logged and answered false.
bool WriteConfigFile(const std::string& base_folder, int width, int height);
