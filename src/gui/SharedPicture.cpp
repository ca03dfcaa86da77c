// gui/SharedPicture.cpp
#include "gui/SharedPicture.h"

#include <map>

const GLTexture& SharedPicture(int resource_id) {
  // Never destroyed: widgets may draw until the very end, and GLTexture deletes nothing without a context.
  static auto* pictures = new std::map<int, GLTexture>();
  GLTexture& picture = (*pictures)[resource_id];
  if (picture.Id() == 0) picture.LoadResource(resource_id);
  return picture;
}
