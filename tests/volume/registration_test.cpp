// The registration of two scan volumes: the matrices and their log text, the metric's settings,
// the three stages on smooth phantoms with known placements, the full run's result volumes, its
// repeatability, and the runs that must do nothing or fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <itkResampleImageFilter.h>
#include <itkRescaleIntensityImageFilter.h>
#include <itkSubtractImageFilter.h>
#include <itkTranslationTransform.h>
#include <itkVersorRigid3DTransform.h>

#include "../gui/log_tail.h"
#include "gui/GLTaskQueue.h"
#include "phantoms/ChestPhantom.h"
#include "registration_phantoms.h"
#include "volume/ImageRegistration.h"
#include "volume/RegistrationMatrices.h"
#include "volume/RegistrationObservers.h"
#include "volume/RegistrationParts.h"
#include "volume/RegistrationSettings.h"
#include "volume/SeriesVolume.h"
#include "volume/VolumeImage.h"

using namespace registration_test;

namespace {

// The log turns line feeds into blanks.
std::string AsLogged(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// Names come in the set's own order, so comparing the list also checks where a stage put its
// result volumes.
std::vector<std::string> NamesOf(VolumeTexture& set) {
  std::vector<std::string> names;
  for (const auto& volume : set.GetVolumes()) names.push_back(volume->name);
  return names;
}

// Compares the upper three rows; the bottom row is not looked at. Column 3 is the translation in
// millimetres and gets its own tolerance, since the other columns hold plain ratios.
void ExpectNear(const glm::dmat4& expected, const glm::dmat4& actual, double linear_tolerance,
                double translation_tolerance) {
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR(expected[column][row], actual[column][row],
                  column == 3 ? translation_tolerance : linear_tolerance)
          << "element [" << column << "][" << row << "]";
}

// The angle in degrees of the turn that takes one matrix's linear part onto the other's.
double AngleBetween(const glm::dmat4& a, const glm::dmat4& b) {
  // For a pure rotation the transpose is the inverse, so this product is the turn left over
  // between the two. Scale or shear in either matrix would distort the angle.
  const glm::dmat3 difference = glm::transpose(glm::dmat3(a)) * glm::dmat3(b);
  // The trace of a rotation is 1 + 2 cos(angle): a quarter turn has trace 1 and so cosine 0.
  const double cosine = (difference[0][0] + difference[1][1] + difference[2][2] - 1) / 2;
  // Rounding can carry the cosine of two nearly equal matrices just past 1, where acos gives NaN;
  // the clamp keeps the angle at 0 instead.
  return glm::degrees(std::acos(std::min(1.0, std::max(-1.0, cosine))));
}

// An optimizer whose state the test sets, to drive the observers without a registration.
template <class Optimizer>
class ScriptedOptimizer : public Optimizer {
 public:
  using Self = ScriptedOptimizer;
  using Pointer = itk::SmartPointer<Self>;
  // The macro writes New() in terms of Self and Pointer, so both aliases must be declared before
  // it and name this class, not the base.
  itkNewMacro(Self);
  // Writes the optimizer's protected state directly, as if it had just taken a step. The base is a
  // template parameter, so its members are found only through this->.
  void Script(const itk::Array<double>& position, double value, unsigned long iteration, double step) {
    this->SetCurrentPosition(position);
    this->m_Value = value;
    this->m_CurrentIteration = iteration;
    this->m_CurrentStepLength = step;
  }
};

// The thread count and the sample limit are set through free functions and outlive a test. Each
// test therefore starts with two threads, and TearDown passes 0 to both setters so that a value
// set in one test does not reach the next.
class Registration : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SetRegistrationThreads(2)); }
  void TearDown() override {
    SetRegistrationThreads(0);
    SetRegistrationSampleLimit(0);
  }
};

}  // namespace

TEST(RegistrationText, MatrixTextIsRowByRowWithTheTranslationEndingTheRows) {
  // glm indexes by column and then row, while the text runs row by row. So m[0][1] must turn up as
  // the first number of the second line, and a transposed print would fail here.
  glm::dmat4 m(1.0);
  m[3] = glm::dvec4(1, 2, 3, 1);  // column-major: the translation column
  m[0][1] = 0.25;                 // row 1, column 0
  EXPECT_EQ(
      "[1.00000\t0.00000\t0.00000\t1.00000\t\n"
      "0.25000\t1.00000\t0.00000\t2.00000\t\n"
      "0.00000\t0.00000\t1.00000\t3.00000\t\n"
      "0.00000\t0.00000\t0.00000\t1.00000]",
      MatrixToText(m));
}

TEST(RegistrationText, TranslationIterationLogsMatrixValueIterationAndMovesTheVolume) {
  // Position (1, 2, 3), value 0.5, iteration 7: the matrix text with the translation, 0.50000,
  // 7, a tab, a tab and a line break; the volume's matrix reads the translation as GL does.
  auto volume = std::make_shared<BasicVolumeTexture>();
  auto observer = BasicCommandIterationUpdate::New();
  observer->Hold(volume, {}, glm::dvec3(0.0));
  auto optimizer = ScriptedOptimizer<itk::RegularStepGradientDescentOptimizer>::New();
  itk::Array<double> position(3);
  position[0] = 1;
  position[1] = 2;
  position[2] = 3;
  optimizer->Script(position, 0.5, 7, 1.0);
  optimizer->AddObserver(itk::IterationEvent(), observer);

  LogTail log;
  optimizer->InvokeEvent(itk::StartEvent());  // not an iteration: nothing
  EXPECT_EQ("", log.Text());
  optimizer->InvokeEvent(itk::IterationEvent());
  // The value and the iteration are logged with nothing between them: 0.50000 followed by 7 reads
  // 0.500007. The text passes through AsLogged because the log holds blanks where the matrix text
  // has line feeds.
  const std::string expected = AsLogged(
      "[1.00000\t0.00000\t0.00000\t1.00000\t\n0.00000\t1.00000\t0.00000\t2.00000\t\n"
      "0.00000\t0.00000\t1.00000\t3.00000\t\n0.00000\t0.00000\t0.00000\t1.00000]"
      "0.500007\t\t\n");
  EXPECT_NE(std::string::npos, log.Text().find(expected)) << log.Text();
  const glm::dmat4 pushed = volume->GetInverseRegistrationTransform();
  EXPECT_EQ(glm::dvec4(1, 2, 3, 1), pushed[3]);
  // The two getters are inverses of each other: the optimizer's position appears unchanged in the
  // inverse transform, and negated in the registration matrix.
  EXPECT_EQ(glm::dvec4(-1, -2, -3, 1), volume->GetRegistrationMatrix()[3]);
}

TEST(RegistrationText, MultiResolutionLevelsSetTheStepLengths) {
  // level, step reached, minimum before -> maximum, minimum
  struct Case {
    unsigned long level;
    double reached, minimum_before, maximum, minimum;
  };
  // Level 0 gets fixed lengths, 0.1 and 0.05, whatever came before. Later levels take the step
  // reached as their maximum and a tenth of the former minimum: at level 1, 3.2 stays 3.2 and 2.5
  // becomes 0.25.
  const Case cases[] = {{0, 0.7, 0.0001, 0.1, 0.05}, {1, 3.2, 2.5, 3.2, 0.25}, {2, 0.4, 0.25, 0.4, 0.025}};
  for (const Case& c : cases) {
    auto optimizer = ScriptedOptimizer<itk::RegularStepGradientDescentOptimizer>::New();
    // Twelve is the parameter count of a 3D affine transform, nine matrix elements and three
    // shifts. The expectations depend on the step length and the minimum, not on the position's
    // values.
    optimizer->Script(itk::Array<double>(12), 0, 0, c.reached);
    optimizer->SetMinimumStepLength(c.minimum_before);
    MultiResolutionCommand::SetStepsForLevel(c.level, *optimizer);
    EXPECT_DOUBLE_EQ(c.maximum, optimizer->GetMaximumStepLength()) << "level " << c.level;
    EXPECT_DOUBLE_EQ(c.minimum, optimizer->GetMinimumStepLength()) << "level " << c.level;
  }
}

TEST(RegistrationMatrices, ConversionsMapPointsAsTheItkTransformsDo) {
  const glm::dvec3 centre(10, -4, 7);
  auto versor = itk::VersorRigid3DTransform<double>::New();
  itk::Versor<double> rotation;
  itk::Vector<double, 3> axis;
  axis[0] = 1;
  axis[1] = 2;
  axis[2] = -0.5;
  // Set normalises the axis itself, so (1, 2, -0.5) need not have unit length. The angle is in
  // radians.
  rotation.Set(axis, 0.3);
  itk::Point<double, 3> c;
  c[0] = centre.x;
  c[1] = centre.y;
  c[2] = centre.z;
  versor->SetCenter(c);
  versor->SetRotation(rotation);
  itk::Vector<double, 3> shift;
  shift[0] = 3;
  shift[1] = -1;
  shift[2] = 2;
  versor->SetTranslation(shift);

  auto affine = AffineTransform::New();
  affine->SetCenter(c);
  AffineTransform::MatrixType linear;
  // The elements are not symmetric, so a conversion that mixed up rows and columns would send the
  // test points elsewhere.
  const double elements[3][3] = {{1.05, 0.02, -0.01}, {0.03, 0.97, 0.04}, {-0.02, 0.01, 1.1}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) linear[r][k] = elements[r][k];
  affine->SetMatrix(linear);
  affine->SetTranslation(shift);

  // ITK's parameters leave out the centre, which is why it is passed separately. It adds centre -
  // M * centre to the shift: for the affine x row, M * centre is 10.5 - 0.08 - 0.07 = 10.35, so
  // the origin must land at x = 3 + 10 - 10.35 = 2.65.
  const glm::dmat4 versor_matrix = VersorParametersToMatrix(versor->GetParameters(), centre);
  const glm::dmat4 affine_matrix = AffineParametersToMatrix(affine->GetParameters(), centre);
  for (const glm::dvec3 p : {glm::dvec3(0, 0, 0), glm::dvec3(5, 6, -7), glm::dvec3(-12, 3, 20)}) {
    itk::Point<double, 3> point;
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    const auto by_versor = versor->TransformPoint(point);
    const auto by_affine = affine->TransformPoint(point);
    const glm::dvec4 ours_versor = versor_matrix * glm::dvec4(p, 1);
    const glm::dvec4 ours_affine = affine_matrix * glm::dvec4(p, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(by_versor[i], ours_versor[i], 1e-9);
      EXPECT_NEAR(by_affine[i], ours_affine[i], 1e-9);
    }
  }

  const RegistrationFrame frame{{1, 2, 3}, {-4, 5, 0.5}};
  // Going to the volume's frame and back with the same frame must give the matrix again, up to
  // rounding.
  const glm::dmat4 back = ToPhysicalFrame(ToVolumeFrame(affine_matrix, frame), frame);
  ExpectNear(affine_matrix, back, 1e-12, 1e-12);
}

TEST(RegistrationParts, CopyImageIsADeepCopyWithTheGeometry) {
  auto volume = BlobVolume("Source", 6, 1.5);
  const VolumeImage::Pointer source = MakeVolumeImage(volume);
  ASSERT_TRUE(source);
  RegistrationImage::Pointer copy = CopyOf(*source);
  volume->voxels[5] = 99.0f;  // the copy owns its pixels
  EXPECT_EQ(source->GetLargestPossibleRegion(), copy->GetLargestPossibleRegion());
  EXPECT_EQ(source->GetSpacing(), copy->GetSpacing());
  EXPECT_EQ(source->GetOrigin(), copy->GetOrigin());
  EXPECT_EQ(source->GetDirection(), copy->GetDirection());
  EXPECT_NE(source->GetBufferPointer(), copy->GetBufferPointer());
  const float* pixels = copy->GetBufferPointer();
  // Voxel 5 of the first volume has been overwritten, so a second phantom built with the same
  // arguments supplies the values the copy must still hold.
  const auto fresh = BlobVolume("Source", 6, 1.5);
  for (std::size_t i = 0; i < fresh->voxels.size(); ++i) ASSERT_EQ(fresh->voxels[i], pixels[i]) << i;
}

TEST_F(Registration, MattesMetricSettingsAndPinnedWorkUnits) {
  // Three differs from the fixture's two, so the metric's work units below can only match if the
  // new count reached it.
  ASSERT_TRUE(SetRegistrationThreads(3));
  const auto metric = CreateMattesMetric();
  EXPECT_EQ(128u, metric->GetNumberOfHistogramBins());
  EXPECT_EQ(100000u, metric->GetNumberOfSpatialSamples());
  EXPECT_TRUE(metric->GetUseFixedImageSamplesIntensityThreshold());
  EXPECT_FLOAT_EQ(0.04f, metric->GetFixedImageSamplesIntensityThreshold());
  EXPECT_TRUE(metric->GetComputeGradient());
  EXPECT_EQ(3u, metric->GetNumberOfWorkUnits());
  // Counts out of range are refused and change nothing: after -1 and 257 the earlier 3 still
  // stands.
  EXPECT_FALSE(SetRegistrationThreads(-1));
  EXPECT_FALSE(SetRegistrationThreads(257));
  EXPECT_EQ(3u, RegistrationWorkUnits());

  // The test-only sample limit lowers a count and never raises one.
  SetRegistrationSampleLimit(5000);
  EXPECT_EQ(5000u, CreateMattesMetric()->GetNumberOfSpatialSamples());
  SetRegistrationSampleLimit(200000);
  EXPECT_EQ(100000u, CreateMattesMetric()->GetNumberOfSpatialSamples());
}

TEST_F(Registration, TranslationStageRecoversAKnownShift) {
  // At 1.5 mm per voxel this is a shift of 4, -2.67 and 1.33 voxels, so two of the axes call for a
  // fraction of a voxel.
  const glm::dmat4 map = glm::translate(glm::dmat4(1.0), glm::dvec3(6, -4, 2));
  PhantomPair pair(32, 1.5, map);
  const auto transform = RegisterTranslation(MakeVolumeImage(pair.fixed), MakeVolumeImage(pair.moving), pair.moving);
  ASSERT_TRUE(transform);
  // A linear tolerance of 0 demands an exact identity there: this stage may change nothing but the
  // translation. The result is read from the moving volume, which the stage updates as well as
  // returning its transform.
  ExpectNear(map, pair.moving->GetInverseRegistrationTransform(), 0, 0.1);
  EXPECT_EQ((std::vector<std::string>{"Fixed", "Moving", "Resampled Moving Image Affine", "Image Differences"}),
            NamesOf(*pair.set));
}

TEST_F(Registration, VersorStageRecoversATurnAboutAnObliqueAxis) {
  // ITK's default 50000 samples take minutes per run under the sanitizer; 5000 find the turn.
  SetRegistrationSampleLimit(5000);
  // The turn is about the grid centre, which is the origin of the map's millimetres, so the true
  // translation is zero and whatever shift is found counts as error below.
  const glm::dmat4 map = glm::rotate(glm::dmat4(1.0), glm::radians(5.0), glm::normalize(glm::dvec3(1, 2, 2)));
  PhantomPair pair(32, 1.5, map);
  ASSERT_TRUE(RegisterVersorRigid(MakeVolumeImage(pair.fixed), MakeVolumeImage(pair.moving), pair.moving));
  const glm::dmat4 found = pair.moving->GetInverseRegistrationTransform();
  EXPECT_LT(AngleBetween(map, found), 0.5) << MatrixToText(found);
  EXPECT_LT(glm::length(glm::dvec3(found[3] - map[3])), 0.5) << MatrixToText(found);
  EXPECT_EQ((std::vector<std::string>{"Fixed", "Moving", "Resampled Moving Image", "Image Differences"}),
            NamesOf(*pair.set));
}

TEST_F(Registration, AffineStageRunsItsThreeLevelsAndRecoversAScale) {
  // The pyramid's coarsest level quarters the grid: 64 voxels leave it 16 to sample.
  const glm::dmat4 map = glm::scale(glm::dmat4(1.0), glm::dvec3(1.05));
  PhantomPair pair(64, 1.5, map);
  LogTail log;
  ASSERT_TRUE(RegisterAffineMultiResolution(MakeVolumeImage(pair.fixed), MakeVolumeImage(pair.moving), pair.moving));
  for (const char* level : {"MultiResolution Level : 0", "MultiResolution Level : 1", "MultiResolution Level : 2"})
    EXPECT_TRUE(log.Contains(std::string(37, '-') + " " + level)) << level;
  // The linear tolerance is 1% of the 1.05 scale. An unregistered identity would be 0.05 off on
  // the diagonal and fail.
  ExpectNear(map, pair.moving->GetInverseRegistrationTransform(), 0.0105, 0.5);
  EXPECT_EQ((std::vector<std::string>{"Fixed", "Moving", "Resampled Moving Image Affine", "Image Differences"}),
            NamesOf(*pair.set));
}

TEST_F(Registration, FullRunBringsAShiftedTurnedAndScaledVolumeOverTheFixedOne) {
  // The three stages one after the other, each from where the last left the moving volume: its
  // matrix maps points of the fixed volume onto the same content in the moving one.
  SetRegistrationSampleLimit(10000);
  const glm::dvec3 axis = glm::normalize(glm::dvec3(2, -1, 1));
  // The product applies from right to left: scale first, then turn, then shift.
  const glm::dmat4 map = glm::translate(glm::dmat4(1.0), glm::dvec3(3, -2, 1.5)) *
                         glm::rotate(glm::dmat4(1.0), glm::radians(3.0), axis) *
                         glm::scale(glm::dmat4(1.0), glm::dvec3(1.02));
  PhantomPair pair(64, 1.5, map);
  pair.set->RunRegistration(0, 1);
  const glm::dmat4 found = pair.moving->GetInverseRegistrationTransform();
  // Points are compared instead of matrix elements, so errors in turn, scale and shift are judged
  // together as a distance, at most half a 1.5 mm voxel. The origin shows the shift alone; the
  // other points also feel the linear part.
  for (const glm::dvec3 point : {glm::dvec3(0, 0, 0), glm::dvec3(-14, -10, -5), glm::dvec3(16, 5, 10),
                                 glm::dvec3(0, 19, -12)}) {
    const glm::dvec3 expected(map * glm::dvec4(point, 1.0)), actual(found * glm::dvec4(point, 1.0));
    EXPECT_LT(glm::length(expected - actual), 0.75)
        << "point " << point.x << " " << point.y << " " << point.z << "\n" << MatrixToText(found);
  }
  // Each stage appends its resampled image and then its difference, in the order translation,
  // versor, affine. Names repeat because earlier results stay in the set, so a volume can't be
  // told apart by name alone.
  EXPECT_EQ((std::vector<std::string>{"Fixed", "Moving", "Resampled Moving Image Affine", "Image Differences",
                                      "Resampled Moving Image", "Image Differences",
                                      "Resampled Moving Image Affine", "Image Differences"}),
            NamesOf(*pair.set));
}

// The template scan of the demo chest (no noise, coarse) and a copy of the demo CT placed by a
// known map: the copy samples the template through the map's inverse and adds scan noise.
struct ChestPair {
  static constexpr int32_t kSize = 96, kSlices = 120;
  // The grid covers 358.4 mm across and 300 mm along the body, in voxels of about 3.73 x 3.73 x
  // 2.5 mm.
  static constexpr double kPixel = 358.4 / kSize, kSliceMm = 300.0 / kSlices;
  std::shared_ptr<VolumeTexture> set = VolumeTexture::Create();
  std::shared_ptr<BasicVolumeTexture> fixed = std::make_shared<BasicVolumeTexture>(),
                                      moving = std::make_shared<BasicVolumeTexture>();

  explicit ChestPair(const glm::dmat4& map) {
    const phantoms::ChestPhantom chest;
    std::vector<float> hu;
    // Slices are sampled at their middles, from -148.75 to 148.75 mm. That equals (z - 59.5) *
    // 2.5, the position the code below gives slice z, so both agree on the centre. The fill value
    // and the noise are divided by 255 just as these values are, to stay on one scale.
    for (int32_t z = 0; z < kSlices; ++z)
      for (float value : chest.AxialSlice(-150 + (z + 0.5) * kSliceMm, kSize, kPixel, false)) hu.push_back(value / 255);
    const auto sample = [&](glm::dvec3 mm) {  // trilinear, millimetres about the grid centre
      // Millimetres about the centre become fractional grid indices: 0 mm across gives 47.5,
      // halfway between voxels 47 and 48.
      const double g[3] = {mm.x / kPixel + (kSize - 1) / 2.0, mm.y / kPixel + (kSize - 1) / 2.0,
                           mm.z / kSliceMm + (kSlices - 1) / 2.0};
      const int32_t limit[3] = {kSize, kSize, kSlices};
      int32_t i[3];
      double f[3];
      for (int a = 0; a < 3; ++a) {
        // Floor, not truncation: an index of -0.3 must become -1 and be turned away below, where a
        // plain cast would give voxel 0 and a negative fraction.
        i[a] = static_cast<int32_t>(std::floor(g[a]));
        f[a] = g[a] - i[a];
        // Both neighbours on each axis must exist, so a point exactly on the last voxel also
        // counts as outside. Outside points read as air, -1000 HU on the scaled values.
        if (i[a] < 0 || i[a] + 1 >= limit[a]) return -1000.0f / 255;
      }
      double value = 0;
      for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose the lower or upper neighbour on x, y and z. Corner 5 is
        // binary 101: upper x, lower y, upper z, weighted f[0] * (1 - f[1]) * f[2]. The eight
        // weights add up to 1.
        const int dx = corner & 1, dy = (corner >> 1) & 1, dz = corner >> 2;
        const double weight = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
        // Voxels are stored with x running fastest, then y, then z, the order in which the loops
        // fill hu and placed.
        value += weight * hu[(static_cast<size_t>(i[2] + dz) * kSize + i[1] + dy) * kSize + i[0] + dx];
      }
      return static_cast<float>(value);
    };
    // Content at p in the template must appear at map * p in the copy, so each voxel of the copy
    // looks back through the inverse. With a shift of 4 mm, the voxel at 4 mm reads the template
    // at 0.
    const glm::dmat4 inverse = glm::inverse(map);
    std::vector<float> placed;
    // The seed is fixed, so each run gets the same noise. It must not be 0, a state the xorshift
    // below can never leave.
    uint32_t state = 7;
    for (int32_t z = 0; z < kSlices; ++z)
      for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
          const glm::dvec3 point((x - (kSize - 1) / 2.0) * kPixel, (y - (kSize - 1) / 2.0) * kPixel,
                                 (z - (kSlices - 1) / 2.0) * kSliceMm);
          state ^= state << 13, state ^= state >> 17, state ^= state << 5;
          // Dividing by 2^32 brings the state to between 0 and 1, so the noise is centred on zero
          // and reaches 17.5 HU either way.
          const float noise = (static_cast<float>(state) / 4294967296.0f - 0.5f) * 35 / 255;
          placed.push_back(sample(glm::dvec3(inverse * glm::dvec4(point, 1))) + noise);
        }
    // The template is added first and becomes volume 0, the copy volume 1, which is the order the
    // test's RunRegistration(0, 1) counts on.
    for (auto [volume, name, voxels] : {std::make_tuple(fixed, "Template", &hu), std::make_tuple(moving, "Chest CT", &placed)}) {
      volume->name = name;
      volume->dimensions = {kSize, kSize, kSlices};
      volume->spacing = {kPixel, kPixel, kSliceMm};
      volume->voxels = *voxels;
      volume->keep_voxels = true;
      set->AddVolume(volume);
    }
  }
};

TEST_F(Registration, AutoBringsAShiftedTurnedCopyOfTheDemoChestOntoItsTemplate) {
  // The full run ended sheared (scale 0.78 to 1.24, shear 0.27) with organs 9 to 36 mm off.
  // Now every organ of the copy lies within two CT pixels (1.4 mm) of where the map put it.
  SetRegistrationSampleLimit(10000);
  const glm::dmat4 map = glm::translate(glm::dmat4(1.0), glm::dvec3(4, -3, 2.5)) *
                         glm::rotate(glm::dmat4(1.0), glm::radians(3.0), glm::dvec3(0, 0, 1));
  ChestPair pair(map);
  pair.set->RunRegistration(0, 1);
  const glm::dmat4 found = pair.moving->GetInverseRegistrationTransform();
  const phantoms::ChestPhantom chest;
  for (const char* organ : {"Pulmonary nodule", "Heart", "Right lung", "Left lung", "Sternum"}) {
    // The centre of an organ's first part stands for the organ. It is in the millimetres the
    // slices were sampled in, so the map applies to it directly.
    const std::array<double, 3> c = chest.Organs()[static_cast<size_t>(chest.OrganIndex(organ))].parts.front().centre;
    const glm::dvec4 point(c[0], c[1], c[2], 1);
    // The bound is finer than this pair's own grid: 1.4 mm is under half of its 3.73 mm pixels.
    EXPECT_LT(glm::length(glm::dvec3(map * point) - glm::dvec3(found * point)), 1.4) << organ << "\n" << MatrixToText(found);
  }
}

TEST_F(Registration, StageResultsHoldItsResampledAndDifferenceImagesAndItsInputsAreOnlyRead) {
  // The stage registers the volumes' own voxels and hands its result images to new volumes: the
  // inputs must come out unchanged, and each result volume must hold what SetImage makes of the
  // plain ITK resampling and rescaled difference, with the key those voxels give.
  const glm::dmat4 map = glm::translate(glm::dmat4(1.0), glm::dvec3(3, -2, 1));
  PhantomPair pair(24, 2.0, map);
  // Copies taken before the run, since the stage works on the volumes' own memory and a stray
  // write would show only against these.
  const std::vector<float> fixed_voxels = pair.fixed->voxels, moving_voxels = pair.moving->voxels;
  const RegistrationImage::Pointer fixed = MakeVolumeImage(pair.fixed),
                                   moving = MakeVolumeImage(pair.moving);
  const auto transform = RegisterTranslation(fixed, moving, pair.moving);
  ASSERT_TRUE(transform);
  EXPECT_EQ(fixed_voxels, pair.fixed->voxels);
  EXPECT_EQ(moving_voxels, pair.moving->voxels);

  auto resample = itk::ResampleImageFilter<RegistrationImage, RegistrationImage>::New();
  resample->SetTransform(transform);
  resample->SetInput(moving);
  // The output takes its size, spacing, origin and direction from the fixed image, so it can be
  // subtracted voxel by voxel.
  resample->UseReferenceImageOn();
  resample->SetReferenceImage(fixed);
  // Points that map outside the moving grid get this value. The voxels are compared exactly below,
  // so it has to be the same one the stage uses.
  resample->SetDefaultPixelValue(0.1f);
  auto subtract =
      itk::SubtractImageFilter<RegistrationImage, RegistrationImage, RegistrationImage>::New();
  // The order matters: fixed minus resampled. Swapped, the rescaled image would come out with dark
  // and bright exchanged.
  subtract->SetInput1(fixed);
  subtract->SetInput2(resample->GetOutput());
  auto rescale = itk::RescaleIntensityImageFilter<RegistrationImage, RegistrationImage>::New();
  rescale->SetInput(subtract->GetOutput());
  rescale->SetOutputMinimum(0.0f);
  rescale->SetOutputMaximum(1.0f);
  // Updating the last filter pulls the whole chain, so the resampled output is filled by this call
  // too and both images are ready for SetImage.
  rescale->Update();
  SeriesVolume resampled, difference;
  ASSERT_TRUE(resampled.SetImage("resampled", resample->GetOutput(), 0));
  ASSERT_TRUE(difference.SetImage("difference", rescale->GetOutput(), 0));

  const auto volumes = pair.set->GetVolumes();
  ASSERT_EQ(4u, volumes.size());
  // Volumes 0 and 1 are the inputs; the stage appended its resampled image as 2 and its difference
  // as 3.
  for (const auto& [result, expected] :
       {std::pair{volumes[2], &resampled}, std::pair{volumes[3], &difference}}) {
    SCOPED_TRACE(result->name);
    EXPECT_EQ(expected->voxels, result->voxels);
    EXPECT_EQ(expected->range, result->range);
    EXPECT_EQ(expected->dimensions.x, result->dimensions.x);
    EXPECT_EQ(expected->spacing.z, result->spacing.z);
    EXPECT_EQ(expected->ComputeCacheKey(), result->ComputeCacheKey());
  }
}

TEST_F(Registration, TwoRunsOfAStageGiveIdenticalMatrices) {
  // The metric is reseeded on itself and its work units pinned, so nothing differs between runs.
  const glm::dmat4 map = glm::translate(glm::dmat4(1.0), glm::dvec3(3, -2, 1));
  glm::dmat4 results[2];
  for (glm::dmat4& result : results) {
    // Each run gets a fresh pair, so the second does not start from the matrix the first one
    // found.
    PhantomPair pair(24, 2.0, map);
    ASSERT_TRUE(RegisterTranslation(MakeVolumeImage(pair.fixed), MakeVolumeImage(pair.moving), pair.moving));
    result = pair.moving->GetInverseRegistrationTransform();
  }
  // Compared without a tolerance and with the bottom row included: even a difference in the last
  // bit fails.
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(results[0][column][row], results[1][column][row]) << "[" << column << "][" << row << "]";
}

TEST_F(Registration, VolumesWithoutOverlapFailEveryStageAndKeepTheirMatrix) {
  // The moving grid is 0.4 mm wide and lies far from the fixed one: every stage throws.
  auto set = VolumeTexture::Create();
  auto fixed = BlobVolume("Fixed", 16, 1.0);
  auto moving = BlobVolume("Moving", 4, 0.1);
  set->AddVolume(fixed);
  set->AddVolume(moving);
  // The starting matrix is not the identity, so a failed stage that reset the volume instead of
  // leaving it alone would be noticed.
  const glm::dmat4 before = glm::translate(glm::dmat4(1.0), glm::dvec3(0.5, 0.25, -1));
  moving->SetRegistrationMatrix(before);
  LogTail log;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  set->RunRegistration(0, 1);
  // Reading the captured text also ends the capture, so it is done before the expectations, whose
  // failure messages would otherwise be swallowed.
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(2u, set->GetVolumes().size());
  EXPECT_EQ(before, moving->GetInverseRegistrationTransform());
  // All three names must be logged, which shows that a failed stage does not stop the ones after
  // it.
  for (const char* stage : {"Translation", "Versor", "Affine"})
    EXPECT_TRUE(log.Contains(std::string(stage) + " registration failed")) << stage << "\n" << log.Text();
  EXPECT_NE(std::string::npos, errors.find("ExceptionObject caught !")) << "translation and versor";
  EXPECT_NE(std::string::npos, output.find("ExceptionObject caught !")) << "affine";
}

TEST_F(Registration, RunsThatDoNothing) {
  auto set = VolumeTexture::Create();
  auto only = BlobVolume("Only", 8, 1.0);
  set->AddVolume(only);
  // The queue is shared by the whole process and may already hold tasks, so the test compares with
  // this count and not with zero.
  const std::size_t posted = GLTaskQueue::Shared().PendingCount();
  LogTail log;
  set->RunRegistration(0, 1);
  set->RunVersorRegistration(only);
  set->AddVolume(BlobVolume("Second", 8, 1.0));
  // With two volumes the valid indices are 0 and 1: this call is one past the end and the next one
  // is below zero.
  set->RunRegistration(0, 2);
  set->RunRegistration(-1, 1);
  set->RunVersorRegistration(only);  // the set's first volume
  set->RunVersorRegistration(nullptr);
  EXPECT_EQ("", log.Text()) << "no log line";
  EXPECT_EQ(posted, GLTaskQueue::Shared().PendingCount()) << "no form";
  EXPECT_EQ(2u, set->GetVolumes().size());
}

TEST_F(Registration, AVolumeThatGaveUpItsVoxelsIsNotRead) {
  auto set = VolumeTexture::Create();
  set->AddVolume(BlobVolume("Fixed", 8, 1.0));
  auto moving = BlobVolume("Moving", 8, 1.0);
  // An 8 x 8 x 8 grid calls for 512 voxels, so ten are too few for it.
  moving->voxels.resize(10);  // fewer than its dimensions call for
  set->AddVolume(moving);
  LogTail log;
  set->RunRegistration(0, 1);
  EXPECT_TRUE(log.Contains("Moving volume \"Moving\" holds no voxels for 8 x 8 x 8")) << log.Text();
  // Still just the two inputs: the run was given up before a stage could add its result volumes.
  EXPECT_EQ(2u, set->GetVolumes().size());
  while (GLTaskQueue::Shared().PendingCount() > 0) GLTaskQueue::Shared().RunAll();  // no root: no form
}
