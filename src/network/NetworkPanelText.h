// network/NetworkPanelText.h
// The texts of the network status panel, apart from the form so that they can be checked without
// a display: the link state, the updater state and the detail text (atlas file dates, local
// address, servers, each link, the first link's requests and the process-wide lock counts).
// GUI thread (they read the facade).
#pragma once

#include <cstdint>
#include <string>

class Runner;
class ServerInterface;

// "Status: CONNECTED" when a link is up, else "Status: NOT CONNECTED" (also without a facade).
std::string LinkStateText(const ServerInterface* server);
// "Downloading Updates" during a run; after one "New Updates Available" when it installed
// something, "Update Completed" when every host completed, "Update Incomplete" when one did not;
// current (unchanged) before the first run or without an updater.
std::string UpdaterStateText(const Runner* runner, const std::string& current);
// The detail mode's text; atlas_folder holds the atlas files B1.zip(.tiny) to B10.zip(.tiny);
// dicom_port is the port the DICOM receiver listens on, -1 when it does not listen.
std::string NetworkDetailText(const ServerInterface& server, const std::string& atlas_folder,
                              int32_t dicom_port);
