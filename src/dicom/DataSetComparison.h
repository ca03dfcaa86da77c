// dicom/DataSetComparison.h
// Whether two received object files hold other data sets. Each file's meta header is left out of
// the comparison: it says who sent the object (Source Application Entity Title) and how, not what
// it holds, so that an object sent again by another device is the same object. Stateless; any
// thread.
#pragma once

#include <string>

// Whether the file holds another data set than the earlier file; false when either cannot be read.
bool HoldsOtherDataSet(const std::string& file, const std::string& earlier);
