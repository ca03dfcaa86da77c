#include "gui/ToolkitPictures.h"

#include <map>

#include "platform/CurrentGLContext.h"

const GLTexture& ToolkitPicture(int resourceId) {
  // Node-based: references handed out stay valid while more pictures are added.
  static std::map<int, GLTexture> pictures;
  GLTexture& picture = pictures[resourceId];
  const bool sizeUnknown = picture.ImageWidth() == 0;
  // False without a context or for a resource that does not decode: the record then answers with
  // what it has (the size, or nothing), and a later request tries again.
  if (picture.Id() == 0 && (sizeUnknown || platform::IsGLContextCurrent())) (void)picture.LoadResource(resourceId);
  return picture;
}
