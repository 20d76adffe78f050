#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The application's data assets: the files of the folder "AssetCatalog" in the application contents,
// each named by its file name. The data-asset class exists from system version 9.0 on.
bool DataAssetClassExists();

// The bytes of the named asset, shared by whoever holds them; null when there is no such asset (also
// for names that would leave the catalog folder). Any thread.
using DataAssetBytes = std::shared_ptr<const std::vector<uint8_t>>;
DataAssetBytes LoadDataAsset(const std::string& name);
