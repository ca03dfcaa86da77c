// These tests load and draw atlas data through the toolkit's services, as the program does.
#include "support/AtlasServicesEnvironment.h"

const testing::Environment* const kAtlasServices =
    testing::AddGlobalTestEnvironment(new AtlasServicesEnvironment);
