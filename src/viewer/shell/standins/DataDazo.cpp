#include "viewer/shell/standins/DataDazo.h"

#include <cmath>

double BodyArea::VolumeSizeLength() const {
  return std::sqrt(VolumeSize[0] * VolumeSize[0] + VolumeSize[1] * VolumeSize[1] + VolumeSize[2] * VolumeSize[2]);
}

DataDazo::DataDazo() : Control(nullptr, "Dazo", 0, 0, 0, 0) {}

DataDazo*& TheDataDazo() {
  static DataDazo* dazo = nullptr;
  return dazo;
}
