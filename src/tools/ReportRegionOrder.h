// tools/ReportRegionOrder.h
// How the report orders what it shows: the regions (structures that drawn areas cover) merged per
// structure and sorted by group and name, the groups by their heading settings, the link lines by
// text; and the line text of a region for each side it names. Pure functions over the records and
// HeadingSettings. GUI thread only (the settings are not locked).
#pragma once

#include <string>
#include <vector>

#include "atlas/CrossedStructure.h"

struct DiagnosticGroup;

// The report's own group for regions without diagnostic information: UID 0, always shown last.
const DiagnosticGroup& AlsoRelevantGroup();

// A strict weak ordering in which only regions of the same record, name and UID are equivalent:
// regions with a group first (their groups as ReportGroupLess orders them), then regions with a
// record but no group, then regions without a record. Within one group, or among regions without
// a group, by the record's name and then its UID; then by the region's name and then its UID.
bool ReportRegionLess(const CrossedStructure& a, const CrossedStructure& b);
// Enabled groups first, then by heading order, then by name (byte-wise), then by UID.
bool ReportGroupLess(const DiagnosticGroup* a, const DiagnosticGroup* b);
// By link text, byte-wise.
bool DiagnosticLinkLess(const std::string& a, const std::string& b);

// Drops the regions whose record is of kind 1, sorts, merges the regions of one record and the
// regions without a record that have the same name (the first in order is kept, with the sides of
// both), and sorts again. The result does not depend on the order the regions came in.
void SortReportRegions(std::vector<CrossedStructure>& regions);

// The link texts of a region: "%LeftRightUpDownSideways" becomes "right" for side 1 and "left" for
// side 2; both sides with the placeholder give two texts, "right" first. The first letter of each
// text is made upper case.
std::vector<std::string> ReportLinkTexts(const CrossedStructure& region);
