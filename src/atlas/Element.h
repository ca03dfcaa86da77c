// atlas/Element.h
// The 3D models of the atlas structures. Special elements are ready-made meshes from the body
// area's enciphered element file ("Viewer/Zodu/Z<n>.zip.tiny"): AES in chained mode over one
// compressed stream of records (int32 UID, int32 length L, L bytes of a VTK legacy polygon-data
// text). Typical elements are path tubes the program builds through the outline centres of
// structures numbered as paths across slices. InitElements then files every model-bearing
// structure into the layer lists and colours it.
// GUI thread (the loaders step the load progress); the registry lock guards the lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atlas/ComplexObject.h"

class ObjectState;

namespace Element {

// Reads the element file and attaches its models to their structures. False, attaching nothing,
// when the file is missing, short, deciphers to garbage or holds a record that does not fit the
// bytes left; true at once when models are switched off ("--ignore-models").
bool LoadElements(const std::string& path);
// Whether the last element file held any records (the 3D view draws models only then).
bool ElementsPresent();
// Layer table, path tubes, model list, layer lists and colours of the model-bearing structures.
void InitElements();
// The model of one record's text; null, with the reason, when the text is damaged.
std::shared_ptr<ComplexObject> ReadModel(const char* text, size_t length, std::string& refusal);
// One tube per combination of one outline centre from each non-empty step of each path, up to
// the MaxPathTubes setting per path (logged when the cap is hit). Nothing for a structure that
// already has models.
void BuildPathTubes(ObjectState* state, int64_t max_tubes_per_path);

}  // namespace Element
