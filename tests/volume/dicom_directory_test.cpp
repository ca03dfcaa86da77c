// The import tree: filing by patient, study and series, the recorded attributes and window, the RT
// flags, the geometry read from each image, the image order, and filing from several threads.
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "volume/DicomDirectory.h"
#include "volume/ImageRecord.h"
#include "volume/ImportDicomImage.h"
#include "volume/ImportDicomPatient.h"
#include "volume/ImportDicomSeries.h"
#include "volume/ImportDicomStudy.h"
#include "dicom_samples/SyntheticDicom.h"
#include "support/TempFolder.h"

namespace dicom_directory_test {

namespace {
// Sets just the object's UID and position; the defaults for the rest put all such slices in one
// patient, study and series.
SliceSpec Slice(const std::string& sop, const std::string& position) {
  SliceSpec spec;
  spec.sopUid = sop;
  spec.position = position;
  return spec;
}

// Files one dataset into a directory of its own, so that it is image 0 of its series. The
// directory goes away on return while the shared pointer keeps the image, and the result is null
// if the series was not made.
std::shared_ptr<ImportDicomImage> FileOne(const SliceSpec& spec) {
  auto directory = std::make_shared<DicomDirectory>();
  directory->AddFile(MakeDataset(spec));
  std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(spec.seriesUid);
  return series ? series->GetImage(0) : nullptr;
}
}  // namespace

// The same object filed twice became two images, and so two slices of one volume.
// Now the second filing is refused and the series holds the object once.
TEST(DicomDirectory, FilesByPatientStudyAndSeriesWithTheirAttributes) {
  auto directory = std::make_shared<DicomDirectory>();
  SliceSpec first = Slice("1.1", "0\\0\\0");
  SliceSpec second_series = Slice("1.2", "0\\0\\0");
  second_series.seriesUid = "9.9";
  second_series.modality = "MR";
  // This one keeps the series UID of the first slice too, so the same UID now exists under two
  // patients; FindSeries is expected to return the first patient's.
  SliceSpec same_id_other_name = Slice("1.3", "0\\0\\0");
  same_id_other_name.patientName = "Doe^John";
  std::vector<bool> filed;
  // The second entry repeats the first object exactly, and false is what AddFile returns for an
  // object it already has.
  for (const SliceSpec& spec : {first, first, second_series, same_id_other_name})
    filed.push_back(directory->AddFile(MakeDataset(spec)));
  EXPECT_EQ(filed, (std::vector<bool>{true, false, true, true}));

  const auto patients = directory->GetChildren();
  ASSERT_EQ(patients.size(), 2u) << "the same Patient ID with another name is another patient";
  EXPECT_EQ(patients[0]->GetAttribute(DCM_PatientName), "Doe^Jane");
  EXPECT_EQ(patients[0]->GetAttribute(DCM_PatientSex), "F");
  EXPECT_EQ(patients[0]->GetAttribute(DCM_PatientAge), "") << "absent values are recorded empty";
  EXPECT_EQ(patients[1]->GetAttribute(DCM_PatientName), "Doe^John");
  EXPECT_EQ(directory->FindPatient("P-1", "Doe^John"), patients[1]);
  EXPECT_EQ(directory->FindPatient("P-1", "doe^john"), nullptr) << "case-sensitive";

  const auto studies = patients[0]->GetChildren();
  ASSERT_EQ(studies.size(), 1u);
  EXPECT_EQ(studies[0]->GetAttribute(DCM_StudyDescription), "Synthetic study");
  EXPECT_EQ(studies[0]->GetParent(), patients[0]);
  const auto series = studies[0]->GetChildren();
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0]->GetChildren().size(), 1u) << "the same object filed twice is one image";
  EXPECT_EQ(series[1]->GetAttribute(DCM_Modality), "MR");
  EXPECT_EQ(series[0]->GetImage(0)->GetParent(), series[0]);
  EXPECT_EQ(directory->FindSeries(first.seriesUid), series[0]) << "the first patient's series of that UID";
  EXPECT_EQ(directory->FindSeries("1.2.3"), nullptr);
}

TEST(DicomDirectory, SeriesWindowIsReadFromItsFirstDatasetWithDefaults) {
  struct Case {
    std::string center, width;
    double expected_center, expected_width;
  };
  // An absent centre becomes 0 and an absent width 1000, each on its own. Of several centres, such
  // as 40\50, the first is taken.
  for (const Case& c : {Case{"", "", 0.0, 1000.0}, Case{"40", "400", 40.0, 400.0}, Case{"40\\50", "", 40.0, 1000.0}}) {
    SliceSpec spec;
    spec.windowCenter = c.center;
    spec.windowWidth = c.width;
    // Each case needs a new directory: the series UID is the same every time, and a series keeps
    // the window of its first dataset.
    auto directory = std::make_shared<DicomDirectory>();
    directory->AddFile(MakeDataset(spec));
    const auto series = directory->FindSeries(spec.seriesUid);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->WindowCenter(), c.expected_center) << c.center;
    EXPECT_EQ(series->WindowWidth(), c.expected_width) << c.width;
  }
}

TEST(DicomDirectory, RTFlagsAreSetByTheirModalityAndNeverCleared) {
  auto directory = std::make_shared<DicomDirectory>();
  SliceSpec dose = Slice("2.1", "0\\0\\0");
  dose.seriesUid = "2.100";
  dose.modality = "RTDOSE";
  // The copy keeps the dose's object UID but moves to another series, where it must still be filed
  // and set its flag.
  SliceSpec structures = dose;
  structures.seriesUid = "2.200";
  structures.modality = "RTSTRUCT";
  SliceSpec ct = Slice("2.3", "0\\0\\0");
  ct.seriesUid = "2.300";

  directory->AddFile(MakeDataset(ct));
  // The later files share this patient and study, so this one pointer shows the flags change as
  // they arrive.
  auto study = directory->GetChildren()[0]->GetChildren()[0];
  EXPECT_FALSE(study->HasRTDose());
  directory->AddFile(MakeDataset(dose));
  EXPECT_TRUE(study->HasRTDose());
  EXPECT_FALSE(study->HasRTStruct());
  directory->AddFile(MakeDataset(structures));
  // Another plain CT series arrives after both RT objects, to show that filing it leaves the flags
  // set.
  ct.seriesUid = "2.400";
  directory->AddFile(MakeDataset(ct));
  EXPECT_TRUE(study->HasRTDose());
  EXPECT_TRUE(study->HasRTStruct());
}

TEST(DicomDirectory, SignalsAnnounceCompleteObjectsFromTheBottomUp) {
  auto directory = std::make_shared<DicomDirectory>();
  std::vector<std::string> heard;
  // The listener counts the children at the moment of the call, so "patient 1" proves that the
  // study was attached before the signal went out. A count of 0 would mean the patient was
  // announced too early.
  directory->PatientAdded.connect([&](std::shared_ptr<ImportDicomPatient> patient) {
    heard.push_back("patient " + std::to_string(patient->GetChildren().size()));
  });
  // A listener cannot reach the new patient before it exists; the image and series signals are
  // watched through the objects the first filing made.
  SliceSpec spec = Slice("3.1", "0\\0\\0");
  directory->AddFile(MakeDataset(spec));
  ASSERT_EQ(heard, std::vector<std::string>{"patient 1"}) << "announced holding its study";
  auto study = directory->GetChildren()[0]->GetChildren()[0];
  auto series = study->GetChildren()[0];
  study->SeriesAdded.connect([&](std::shared_ptr<ImportDicomSeries> s) {
    heard.push_back("series " + std::to_string(s->GetChildren().size()));
  });
  series->ImageAdded.connect([&](std::shared_ptr<ImportDicomImage> image) { heard.push_back("image"); });
  // A new object in the known series should raise the image signal alone, with no new series or
  // patient.
  spec.sopUid = "3.2";
  directory->AddFile(MakeDataset(spec));
  // The new series is announced already holding its image. That image is not heard separately,
  // because the image listener is connected to the first series and not to this one.
  spec.seriesUid = "3.300";
  directory->AddFile(MakeDataset(spec));
  EXPECT_EQ(heard, (std::vector<std::string>{"patient 1", "image", "series 1"}));
}

TEST(DicomDirectory, PrivateDictionaryEntriesAreKnown) {
  auto directory = std::make_shared<DicomDirectory>();
  auto another = std::make_shared<DicomDirectory>();
  // The dictionary is global to the process and must be read under its lock. The entries belong to
  // it, so the name is copied and the type compared before the lock is released, and the checks
  // come afterwards.
  const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
  const DcmDictEntry* shadow = dictionary.findEntry(DcmTagKey(0x0029, 0x1010), "");
  const DcmDictEntry* gradient = dictionary.findEntry(DcmTagKey(0x2005, 0x10B2), "");
  const std::string shadow_name = shadow != nullptr ? shadow->getTagName() : "";
  const bool gradient_is_float = gradient != nullptr && gradient->getEVR() == EVR_FL;
  dcmDataDict.rdunlock();
  EXPECT_EQ(shadow_name, "Seimens Shadow Info");
  EXPECT_TRUE(gradient_is_float);
}

TEST(ImportDicomImage, GeometryReadFromTheDataset) {
  struct Case {
    const char* what;
    SliceSpec spec;
    std::array<double, 3> origin, spacing;
    std::array<double, 3> normal;
    float position;
    int32_t frames;
  };
  // At four places 1.23456 becomes 1.2346 and -0.00004 becomes 0.
  SliceSpec rounded;
  rounded.position = "1.23456\\-0.00004\\7";
  SliceSpec no_orientation;
  no_orientation.position = "5\\6\\7";
  no_orientation.orientation = "";
  // With the slice thickness empty, the spacing along z has to come from the frame offsets: 2.5 -
  // 0 = 2.5.
  SliceSpec dose;
  dose.modality = "RTDOSE";
  dose.sliceThickness = "";
  dose.gridFrameOffsets = "0\\2.5\\5";
  dose.frames = 3;
  // Row (1, 0, 0) crossed with column (0, 0, -1) gives the normal (0, 1, 0). The slice position is
  // the origin measured along that normal, so it is 30.5 here and not the z of 100.
  SliceSpec coronal;
  coronal.orientation = "1\\0\\0\\0\\0\\-1";
  coronal.position = "-10\\30.5\\100";
  const Case cases[] = {
      {"rounded origin", rounded, {1.2346, 0, 7}, {0.75, 0.5, 2}, {0, 0, 1}, 7.0f, 1},
      {"no orientation", no_orientation, {5, 6, 7}, {0.75, 0.5, 2}, {0, 0, 0}, 0.0f, 1},
      {"dose grid", dose, {0, 0, 0}, {0.75, 0.5, 2.5}, {0, 0, 1}, 0.0f, 3},
      {"coronal", coronal, {-10, 30.5, 100}, {0.75, 0.5, 2}, {0, 1, 0}, 30.5f, 1},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<ImportDicomImage> image = FileOne(c.spec);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(image->GetOrigin(), c.origin) << c.what;
    EXPECT_EQ(image->GetSpacing(), c.spacing) << c.what;
    // The matrix is stored row by row, so elements 2, 5 and 8 form its third column, the slice
    // normal. Without an orientation it is all zero, and the slice position is then 0 as well.
    const DirectionMatrix d = image->GetDirection();
    EXPECT_EQ((std::array<double, 3>{d[2], d[5], d[8]}), c.normal) << c.what;
    EXPECT_EQ(image->GetSlicePosition(), c.position) << c.what;
    EXPECT_EQ(image->GetNumberOfFrames(), c.frames) << c.what;
    // The third dimension stays 1 even for the dose grid with three frames; the frames are counted
    // separately.
    EXPECT_EQ(image->GetDimensions(), (std::array<int32_t, 3>{3, 2, 1})) << c.what;
  }
  const DirectionMatrix none = FileOne(no_orientation)->GetDirection();
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](double v) { return v == 0; }));
}

TEST(ImportDicomImage, RoundsToFourPlacesHalvesUpward) {
  // The two halves tell the rounding rules apart: 0.00005 goes up to 0.0001 and -0.00005 goes up
  // to 0, where rounding away from zero would give -0.0001.
  std::array<double, 3> values{0.00005, -0.00005, 2.71828};
  RoundTo4Places(values);
  EXPECT_EQ(values, (std::array<double, 3>{0.0001, 0, 2.7183}));
}

// Sorting once compared positions that are not numbers as unordered against everything, which is
// no strict weak order (std::sort may then run past the list); they now sort last, as equals.
TEST(ImportDicomSeries, SortsByPositionThenInstanceOrAcquisitionWithNaNLast) {
  struct Entry {
    const char* position;
    int32_t acquisition, instance;
    const char* sop;
  };
  // The arrival order is mixed on purpose, so that filing order cannot pass for sorted order. Each
  // UID names the position and, where positions tie, the number that should decide.
  const Entry arrival[] = {
      {"0\\0\\nan", -1, 1, "nan-a"}, {"0\\0\\5", -1, 9, "5"},         {"0\\0\\2.5", -1, 4, "2.5-i4"},
      {"0\\0\\2.5", -1, 2, "2.5-i2"}, {"0\\0\\nan", -1, 0, "nan-b"},   {"0\\0\\-1", 3, 1, "-1-a3"},
      {"0\\0\\-1", 1, 7, "-1-a1"},    {"0\\0\\7.5", -1, 5, "7.5"},
  };
  auto directory = std::make_shared<DicomDirectory>();
  for (const Entry& e : arrival) {
    SliceSpec spec = Slice(e.sop, e.position);
    spec.acquisitionNumber = std::to_string(e.acquisition);  // -1 as stored: none was assigned
    spec.instanceNumber = std::to_string(e.instance);
    directory->AddFile(MakeDataset(spec));
  }
  const auto series = directory->GetChildren()[0]->GetChildren()[0]->GetChildren()[0];
  series->SortImages();
  std::vector<std::string> order;
  for (const auto& image : series->GetChildren()) order.push_back(image->GetString(DCM_SOPInstanceUID));
  // At position -1 the acquisition number decides first: a1 leads although its instance number is
  // 7 and that of a3 is 1. At 2.5 the acquisitions are equal, so instance 2 precedes 4. The two
  // NaN slices tie on position and are ordered by instance, 0 before 1.
  EXPECT_EQ(order, (std::vector<std::string>{"-1-a1", "-1-a3", "2.5-i2", "2.5-i4", "5", "7.5", "nan-b", "nan-a"}));

  // A strict weak order: irreflexive, asymmetric, and incomparability is transitive.
  const auto images = series->GetChildren();
  for (const auto& a : images) {
    EXPECT_FALSE(CompareImages(a, a));
    for (const auto& b : images) {
      EXPECT_FALSE(CompareImages(a, b) && CompareImages(b, a));
      for (const auto& c : images) {
        // Two images are equivalent when neither sorts before the other. If NaN were equivalent to
        // every position, 5 and 7.5 would both match it and yet differ from each other, which is
        // the case the last check catches.
        const bool ab = !CompareImages(a, b) && !CompareImages(b, a);
        const bool bc = !CompareImages(b, c) && !CompareImages(c, b);
        EXPECT_FALSE(ab && bc && (CompareImages(a, c) || CompareImages(c, a)));
      }
    }
  }
}

TEST(DicomDirectory, EightThreadsFilingOneSeriesMakeEachLevelOnce) {
  auto directory = std::make_shared<DicomDirectory>();
  constexpr int kThreads = 8, kPerThread = 25;
  // All datasets are made before any thread starts, so the threads have nothing but the filing to
  // do at the same time. The thread number is part of each UID, which makes all 200 objects
  // distinct, although positions repeat between threads.
  std::vector<std::vector<std::shared_ptr<DcmDataset>>> batches(kThreads);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kPerThread; ++i)
      batches[t].push_back(MakeDataset(Slice(std::to_string(t) + "." + std::to_string(i), "0\\0\\" + std::to_string(i))));
  int patients_announced = 0;
  directory->PatientAdded.connect([&](std::shared_ptr<ImportDicomPatient>) { ++patients_announced; });
  std::vector<std::thread> threads;
  // The thread number is captured by value because the loop goes on changing its own copy. The
  // batches are captured by reference and must stay unchanged until the threads are joined.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (const auto& dataset : batches[t]) directory->AddFile(dataset);
    });
  // The joins come before any result is read, so the tree is complete and the count written by a
  // filing thread is visible here.
  for (std::thread& thread : threads) thread.join();

  ASSERT_EQ(directory->GetChildren().size(), 1u);
  const auto studies = directory->GetChildren()[0]->GetChildren();
  ASSERT_EQ(studies.size(), 1u);
  const auto series = studies[0]->GetChildren();
  ASSERT_EQ(series.size(), 1u);
  // 8 times 25 is 200: a series made twice by a race would have split the images, and a lost
  // insertion would leave fewer.
  EXPECT_EQ(series[0]->GetChildren().size(), static_cast<size_t>(kThreads * kPerThread));
  EXPECT_EQ(patients_announced, 1);
}

// The program's list of received objects kept every object's whole dataset for the run: about
// 70 KB for a small object, 14 MB for one of 200,000 empty fragments, until memory ran out. Now a
// directory with a reread length keeps no dataset of an image filed, and reads it from the image's
// file when it is used, values longer than the length left in the file.
TEST(DicomDirectory, WithARereadLengthAFiledImageHoldsNoDatasetUntilItIsUsed) {
  // The folder is declared ahead of the directories and so outlives them, as images are read again
  // from its files.
  TempFolder folder;
  const struct {
    const char* what;
    uint32_t reread_length;
    bool held_once_filed;
  } cases[] = {{"a directory kept for the run", 16, false}, {"a series being loaded", 0, true}};
  for (const auto& c : cases) {
    auto directory = std::make_shared<DicomDirectory>();
    // The length is set before the first file is added, since it decides whether an image keeps
    // its dataset on filing.
    directory->SetRereadLength(c.reread_length);
    // Weak pointers watch the datasets without keeping them alive, so whatever survives is held by
    // something other than this list.
    std::vector<std::weak_ptr<DcmDataset>> filed;
    for (int i = 0; i < 3; ++i) {
      const SliceSpec spec = Slice("1.5." + std::to_string(i), "0\\0\\" + std::to_string(i));
      const std::string path = folder / ("slice" + std::to_string(i) + ".dcm");
      // The file is written from the same spec as the dataset in memory, so that values read again
      // later can be compared with it.
      ASSERT_TRUE(WriteDicomFile(path, spec));
      // This reference ends with each pass of the loop, so it no longer counts when the weak
      // pointers are examined.
      const std::shared_ptr<DcmDataset> dataset = MakeDataset(spec);
      ASSERT_TRUE(directory->AddFile(dataset, path));
      filed.push_back(dataset);
    }
    // The slice made here is never filed; it just supplies the default series UID that the filed
    // ones share.
    const std::shared_ptr<ImportDicomSeries> series = directory->FindSeries(Slice("", "").seriesUid);
    ASSERT_NE(series, nullptr) << c.what;
    for (size_t i = 0; i < filed.size(); ++i) {
      // This is checked before the image is used. A later read makes a new dataset and does not
      // revive the one watched here.
      EXPECT_EQ(!filed[i].expired(), c.held_once_filed) << c.what << ", image " << i;
      const std::shared_ptr<ImportDicomImage> image = series->GetImage(i);
      EXPECT_FLOAT_EQ(image->GetSlicePosition(), static_cast<float>(i)) << "read while filed: " << c.what;
      EXPECT_EQ(image->GetString(DCM_SOPInstanceUID), "1.5." + std::to_string(i)) << c.what;
      EXPECT_NE(image->GetRecord()->Get(), nullptr) << c.what;
      // Pixel data must be reported as present in both cases, even where a value longer than 16 is
      // left in the file.
      EXPECT_TRUE(image->GetRecord()->HasElement(DCM_PixelData)) << c.what;
    }
  }
}

}  // namespace dicom_directory_test
