/*
 * Validates the build's data and returns the first failure as an Error. The order check comes
 * first because finding the entry page is a binary search, which needs a sorted table. The
 * resulting Context holds views, so the table and icon bytes must outlive it.
 */
#include "context.hpp"

#include <algorithm>
#include <string>

#include "embedded.hpp"

namespace tessaron {

Result<Context> assemble_context(const StoredBundle& bundle, std::span<const std::uint8_t> icon_rgba) {
  const auto table = bundle.assets;
  // Comparing with `>=` rejects duplicates as well as disorder. An empty table passes here and is
  // refused below for lacking the entry page.
  const bool sorted_and_unique = std::adjacent_find(table.begin(), table.end(), [](const auto& a, const auto& b) {
                                   return a.path >= b.path;
                                 }) == table.end();
  if (!sorted_and_unique) return Error{"the asset table is not sorted by path"};
  for (const auto& asset : table) {
    if (asset.plain_size > bundle.plain_size || asset.offset > bundle.plain_size - asset.plain_size) {
      return Error{"the asset table puts " + std::string(asset.path) + " outside its bundle"};
    }
  }

  const AssetTable assets{bundle};
  const std::string entry_page = asset_path_for("/");
  if (assets.find(entry_page) == nullptr) return Error{"the asset table has no " + entry_page};
  if (icon_rgba.size() != window_icon_bytes) {
    return Error{"the window icon has " + std::to_string(icon_rgba.size()) + " bytes instead of " +
                 std::to_string(window_icon_bytes)};
  }

  const auto& app = config::application;
  return Context{
      .config = app,
      .assets = assets,
      .icon = {window_icon_side, window_icon_side, icon_rgba},
      .package = {app.product_name, app.version},
  };
}

Result<Context> assemble_embedded_context() {
  return assemble_context(embedded::bundle(), embedded::window_icon_rgba());
}

}  // namespace tessaron
