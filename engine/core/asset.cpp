/*
 * Maps asset paths to files under one root folder, and back again when listing; a path that
 * Resolve refuses comes out empty, which Exists reports as absent.
 */
#include "engine/core/asset.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;

AssetDB::AssetDB(std::string root) : root_(std::move(root)) {}

std::string AssetDB::Resolve(const std::string& assetPath) const {
  if (assetPath.empty() || assetPath[0] == '/' || assetPath.find('\\') != std::string::npos)
    return "";
  fs::path rel(assetPath);
  // Compared part by part, so "a/../b.json" is refused while "a..b.json" passes.
  for (auto& part : rel)
    if (part == "..") return "";
  return (fs::path(root_) / rel).string();
}

bool AssetDB::Exists(const std::string& assetPath) const {
  std::string p = Resolve(assetPath);
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

std::vector<std::string> AssetDB::List(const std::string& extension) const {
  std::vector<std::string> out;
  std::error_code ec;
  // The extension includes its dot (".json"). A missing root or a failed advance ends the walk,
  // and what was found so far is returned.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != extension) continue;
    out.push_back(fs::relative(it->path(), root_).generic_string());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

void AssetDB::Report(const std::vector<std::string>& errs, std::vector<std::string>* out) {
  if (out) out->insert(out->end(), errs.begin(), errs.end());
  else
    for (auto& e : errs) Log::Error(e);
}

}  // namespace eng
