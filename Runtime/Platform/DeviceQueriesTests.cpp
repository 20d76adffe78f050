#include "Runtime/Platform/DeviceQueries.h"

#include "Runtime/Platform/ShellPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceQueries, TextsComeFromTheInstalledHooksAndAreEmptyWithoutThem) {
    SetDeviceQueryHooks({});
    EXPECT_TRUE(GetDeviceModel().empty());
    EXPECT_TRUE(GetVendorIdentifier().empty());

    DeviceQueryHooks hooks{};
    hooks.deviceModel = [] { return "Desktop1,1"; };
    hooks.deviceName = [] { return "bench"; };
    hooks.systemName = [] { return "Linux"; };
    hooks.vendorIdentifier = [] { return static_cast<const char*>(nullptr); };
    SetDeviceQueryHooks(hooks);
    EXPECT_EQ(std::string(GetDeviceModel().c_str()), "Desktop1,1");
    EXPECT_EQ(std::string(GetDeviceName().c_str()), "bench");
    EXPECT_EQ(std::string(GetSystemName().c_str()), "Linux");
    EXPECT_TRUE(GetVendorIdentifier().empty());
    EXPECT_EQ(std::string(GetDocumentsDirectory().c_str()), ShellDocumentsPath());
    EXPECT_EQ(std::string(GetCachesDirectory().c_str()), ShellCachesPath());
    SetDeviceQueryHooks({});
}

} // namespace
