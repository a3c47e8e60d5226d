/*
 * Hands out the version string that the build defines as SKARNA_VERSION.
 */
#include "app/Version.h"

namespace skarna {

const char* programVersion() { return SKARNA_VERSION; }

}  // namespace skarna
