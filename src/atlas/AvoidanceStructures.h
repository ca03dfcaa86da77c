// atlas/AvoidanceStructures.h
// The avoidance structures (avoidancestructures.tss): UIDs drawn in the avoidance colour. The
// file is a list of UIDs ended by 0 or by its end. Loaded again while the set is empty. GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <set>
#include <string>

std::set<int32_t>& AvoidanceStructures();
void LoadAvoidanceStructures(const std::string& path = "");
std::set<int32_t> ParseAvoidanceStructures(std::istream& in, const std::string& source);
