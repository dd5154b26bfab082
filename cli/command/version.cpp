// Builds the --version line from what the build recorded.
#include "version.h"

#include "platform.h"
#include "revision.h"

namespace gw::cli {

std::string VersionText() {
  return std::string("glyphwright ") + kGlyphwrightVersion + " (" + RendererVersion() +
         ", source revision " + kSourceRevision + ")";
}

}  // namespace gw::cli
