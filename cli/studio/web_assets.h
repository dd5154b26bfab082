// The page's files, embedded into the program when it is built (cmake/embed_web_assets.cmake).
#pragma once

#include <cstddef>
#include <string_view>

namespace gw::cli {

struct WebAsset {
  std::string_view path;  // "/index.html", "/js/api.js"
  std::string_view contentType;
  std::string_view bytes;
};

// The asset at a path, or null.
const WebAsset* FindWebAsset(std::string_view path);

}  // namespace gw::cli
