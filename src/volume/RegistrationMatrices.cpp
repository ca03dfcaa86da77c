/*
 * Builds 4x4 matrices from ITK transform parameters, moves them between physical space and the
 * volumes' centred frames, and prints them. The versor and affine conversions collect a 3x3 linear
 * part and leave its placing about the centre to AboutCentre. Their results are physical mappings,
 * so they pass through ToVolumeFrame before a volume can use them.
 */
#include "volume/RegistrationMatrices.h"

#include <glm/gtc/matrix_transform.hpp>
#include <itkVersorRigid3DTransform.h>

#include "core/StringHelpers.h"

namespace {
// The origin is the first voxel's centre, hence the half spacing back to the edge: 4 voxels of
// spacing 2 from origin 0 give 0 - 1 + 4 = 3. The image's direction is not read.
glm::dvec3 OffsetOf(const itk::Image<float, 3>& image) {
  const auto size = image.GetLargestPossibleRegion().GetSize();
  glm::dvec3 offset;
  for (int axis = 0; axis < 3; ++axis) {
    const double spacing = image.GetSpacing()[axis];
    offset[axis] = image.GetOrigin()[axis] - spacing / 2 + static_cast<double>(size[axis]) * spacing / 2;
  }
  return offset;
}

// x -> linear (x - centre) + centre + translation, linear given row by row.
glm::dmat4 AboutCentre(const double (&linear)[3][3], const glm::dvec3& centre,
                       const glm::dvec3& translation) {
  glm::dmat4 matrix(1.0);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) matrix[column][row] = linear[row][column];
  // With a linear part of 2, centre 10 and translation 1, the last column becomes 10 + 1 - 20 =
  // -9, so the centre maps to 11.
  const glm::dvec3 moved = glm::dmat3(matrix) * centre;
  for (int row = 0; row < 3; ++row) matrix[3][row] = centre[row] + translation[row] - moved[row];
  return matrix;
}
}  // namespace

RegistrationFrame FrameOfImages(const itk::Image<float, 3>& fixed, const itk::Image<float, 3>& moving) {
  return {OffsetOf(fixed), OffsetOf(moving)};
}

glm::dmat4 ToVolumeFrame(const glm::dmat4& physical, const RegistrationFrame& frame) {
  return glm::translate(glm::dmat4(1.0), -frame.moving_offset) * physical *
         glm::translate(glm::dmat4(1.0), frame.fixed_offset);
}

glm::dmat4 ToPhysicalFrame(const glm::dmat4& volume, const RegistrationFrame& frame) {
  return glm::translate(glm::dmat4(1.0), frame.moving_offset) * volume *
         glm::translate(glm::dmat4(1.0), -frame.fixed_offset);
}

glm::dmat4 TranslationParametersToMatrix(const TransformParameters& parameters) {
  glm::dmat4 matrix(1.0);
  for (int row = 0; row < 3; ++row) matrix[3][row] = parameters[row];
  return matrix;
}

glm::dmat4 VersorParametersToMatrix(const TransformParameters& parameters, const glm::dvec3& centre) {
  auto transform = itk::VersorRigid3DTransform<double>::New();
  transform->SetParameters(parameters);
  // Only the rotation is taken from the ITK transform; its own centre is never set, and
  // AboutCentre applies the real one.
  const auto& rotation = transform->GetMatrix();
  double linear[3][3];
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) linear[row][column] = rotation[row][column];
  return AboutCentre(linear, centre, {parameters[3], parameters[4], parameters[5]});
}

glm::dmat4 AffineParametersToMatrix(const TransformParameters& parameters, const glm::dvec3& centre) {
  double linear[3][3];
  // Row 1, column 2 is parameter 5; the translation follows at 9..11.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) linear[row][column] = parameters[row * 3 + column];
  return AboutCentre(linear, centre, {parameters[9], parameters[10], parameters[11]});
}

std::string MatrixToText(const glm::dmat4& matrix) {
  std::string text = "[";
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      text += DoubleToString(matrix[column][row]);
      if (row < 3 || column < 3) text += "\t";
      if (column == 3 && row < 3) text += "\n";
    }
  return text + "]";
}
