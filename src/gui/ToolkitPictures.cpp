#include "gui/ToolkitPictures.h"

#include <map>

#include "platform/CurrentGLContext.h"

const GLTexture& ToolkitPicture(int resourceId) {
  // Node-based: references handed out stay valid while more pictures are added.
  static std::map<int, GLTexture> pictures;
  GLTexture& picture = pictures[resourceId];
  const bool sizeUnknown = picture.ImageWidth() == 0;
  if (picture.Id() == 0 && (sizeUnknown || platform::IsGLContextCurrent())) picture.LoadResource(resourceId);
  return picture;
}
