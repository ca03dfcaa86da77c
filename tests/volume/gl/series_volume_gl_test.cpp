// A series volume draws its attached structures inside the installed structure pass: only the
// non-empty ones, in list order, centred on the volume (DrawCentred) or under the caller's matrix
// with its mode (DrawSurface), and leaves the matrix and the attributes as it found them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "support/GLTestFixture.h"
#include "volume/SeriesVolume.h"

namespace {

// Stands in for a real structure and writes each draw call into a shared string, so one comparison
// checks which structures were drawn, in what order and under which matrix.
class RecordingStructure : public AttachedStructure {
 public:
  RecordingStructure(int32_t uid, bool empty, std::string* record) : uid_(uid), empty_(empty), record_(record) {}
  int32_t Uid() const override { return uid_; }
  bool IsEmpty() const override { return empty_; }
  // OpenGL stores matrices column by column, so elements 12 to 14 are the x, y and z translation;
  // the casts cut them to whole numbers.
  void Draw() override {
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    *record_ += "D" + std::to_string(uid_) + "@" + std::to_string(static_cast<int>(modelview[12])) + "," +
                std::to_string(static_cast<int>(modelview[13])) + "," +
                std::to_string(static_cast<int>(modelview[14])) + " ";
  }
  // Logs the mode and the x translation from the matrix argument (column 3, row 0), not from the
  // GL state.
  void DrawTransformed(int32_t mode, const glm::dmat4& matrix) override {
    *record_ += "T" + std::to_string(uid_) + "/" + std::to_string(mode) + "/" +
                std::to_string(static_cast<int>(matrix[3][0])) + " ";
  }

 private:
  int32_t uid_;
  bool empty_;
  // Not owned: the string must outlive the structure.
  std::string* record_;
};

class SeriesVolumeGLTest : public GLTestFixture {};

}  // namespace

TEST_F(SeriesVolumeGLTest, AttachedStructuresDrawInsideThePass) {
  std::string record;
  InstallAttachedStructurePass({[&] { record += "begin "; }, [&] { record += "end"; }});
  SeriesVolume volume;
  // Each side is 20 long (10 x 2, 20 x 1, 40 x 0.5), so centring shifts every axis by -10 although
  // the voxel counts differ.
  volume.dimensions = {10, 20, 40};
  volume.spacing = {2, 1, 0.5};
  volume.AddAttachment(std::make_shared<RecordingStructure>(1, false, &record));
  // The empty structure sits between two drawn ones, so the expected text shows both the skip and
  // the order.
  volume.AddAttachment(std::make_shared<RecordingStructure>(2, true, &record));
  volume.AddAttachment(std::make_shared<RecordingStructure>(3, false, &record));

  RenderFrame([&] {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    volume.DrawCentred();
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_EQ(0.0, modelview[12]) << "the matrix is restored";
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "the attributes are restored";
  });
  EXPECT_EQ("begin D1@-10,-10,-10 D3@-10,-10,-10 end", record);

  record.clear();
  RenderFrame([&] { volume.DrawSurface(4, glm::translate(glm::dmat4(1.0), glm::dvec3(7, 0, 0))); });
  EXPECT_EQ("begin T1/4/7 T3/4/7 end", record);
  // The installed callbacks hold a reference to the local record, so they are replaced before it
  // goes out of scope.
  InstallAttachedStructurePass({});
}
