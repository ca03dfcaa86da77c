// volume/RegistrationMatrices.h
// ITK transform parameters as the volumes' 4x4 matrices, and the text the registration logs them
// with. Matrices are column-major (glm): the translation sits in column 3 (memory elements 12, 13,
// 14), where the program's GL matrices read it.
//
// An ITK transform maps points of the fixed image to points of the moving image, both in ITK's
// physical millimetres. A volume draws its voxels about its own centre, so the matrix a volume
// gets (its inverse registration transform) is that mapping moved into the two volumes' centred
// frames (ToVolumeFrame). Plain functions; any thread.
#pragma once

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <itkArray.h>
#include <itkImage.h>

using TransformParameters = itk::Array<double>;

// Where the centred frames of the two volumes sit in ITK's physical space: a point p about a
// volume's centre is the physical point p + offset.
struct RegistrationFrame {
  glm::dvec3 fixed_offset{0.0};
  glm::dvec3 moving_offset{0.0};
};
// The offsets of two images without direction: origin - spacing / 2 + size * spacing / 2.
RegistrationFrame FrameOfImages(const itk::Image<float, 3>& fixed, const itk::Image<float, 3>& moving);
// Physical mapping to centred frames: T(-moving offset) * physical * T(fixed offset).
glm::dmat4 ToVolumeFrame(const glm::dmat4& physical, const RegistrationFrame& frame);
// And back.
glm::dmat4 ToPhysicalFrame(const glm::dmat4& volume, const RegistrationFrame& frame);

// The identity moved by the three parameters.
glm::dmat4 TranslationParametersToMatrix(const TransformParameters& parameters);
// Versor (three parameters) and translation (three) about the centre:
// x -> R (x - centre) + centre + translation.
glm::dmat4 VersorParametersToMatrix(const TransformParameters& parameters, const glm::dvec3& centre);
// Nine matrix elements (row by row) and three translation elements about the centre:
// x -> A (x - centre) + centre + translation.
glm::dmat4 AffineParametersToMatrix(const TransformParameters& parameters, const glm::dvec3& centre);

// "[", the matrix row by row (the mathematical rows, so the translation ends rows 0..2), each
// element "%1.5f", a "\t" after each but the last, a "\n" after every row but the last, "]".
std::string MatrixToText(const glm::dmat4& matrix);
