// The hardware statistics report. Once per installation, when graphics start-up completes, the reporter
// posts a form describing the device to the service's report endpoint and marks the installation with
// the preference "StatsDone" before sending, so a failed send is never repeated. Afterwards every resume
// that comes at least 30 minutes after the last pause change posts a short update form. Nothing reads
// the responses. Every value of both forms is form-encoded, so a model or build text holding "&" or "="
// cannot add fields of its own.
#include "Classes/HardwareInfoReporter.h"

#include "Classes/DeviceInformation.h"
#include "Classes/DirevPlatformServices.h"
#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Platform/DeviceQueries.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PlatformQueries.h"
#include "Runtime/Utilities/Preferences.h"
#include "Runtime/Utilities/StringUtility.h"

namespace {

const char kReportPath[] = "/HWStats.cgi";
const char kUpdatePath[] = "/HWStatsUpdate.cgi";
const char kStatsDoneKey[] = "StatsDone";
// Opens the hashed data, the same in every installation: 28 ASCII characters.
const char kHashPrefix[] = "vesprin-hardware-report-2016";
static_assert(sizeof(kHashPrefix) - 1 == 28);
constexpr int32_t kReportPlatform = 8;
constexpr time_t kUpdateInterval = 30 * 60;
constexpr uint32_t kFlagsBase = 0xC0000842u;

HardwareInfoReporter* gRegisteredReporter = nullptr;
// Seconds since the epoch; a resume at or after it sends the update.
time_t gNextUpdateTime = 0;
time_t (*gClock)() = nullptr;

time_t Now() {
    return gClock != nullptr ? gClock() : time(nullptr);
}

std::string Text(const EngineString& text) {
    return std::string(text.c_str(), text.size());
}

// Whether anything may go to the service: not in batch or automated runs, only with the player's
// consent, and only when a service is named.
bool StatisticsWanted() {
    if (IsBatchMode() || IsAutomated() || GetHardwareStatsHost().empty()) {
        return false;
    }
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetSubmitAnalytics();
}

std::string Decimal(uint32_t bits) {
    return FormatString("%i", static_cast<int32_t>(bits));
}

// The capability record keeps its texture-format flags (one per format id) and its render-texture flags
// end to end; the report counts positions over both.
bool FormatSupportFlag(const GraphicsCaps& caps, int32_t position) {
    if (position < kTextureFormatFlagCount) {
        return caps.textureFormatSupported[position];
    }
    position -= kTextureFormatFlagCount;
    return position < kRenderTextureFormatCount && caps.renderTextureFormatSupported[position];
}

uint32_t Bit(bool set, int32_t bit) {
    return set ? 1u << bit : 0u;
}

uint32_t TextureBits(const GraphicsCaps& caps) {
    static const int32_t kFormats[] = {kTexFormatDXT5,      kTexFormatPVRTC4RGBA, kTexFormatETC1RGB,
                                       kTexFormatATCRGBA,   kTexFormatETC2RGBA8,  kTexFormatASTCRGBA8x8,
                                       kTexFormatRGBAFloat, kTexFormatRGBAHalf,   kTexFormatRFloat};
    uint32_t bits = 1;
    for (int32_t i = 0; i < 9; ++i) {
        bits |= Bit(FormatSupportFlag(caps, kFormats[i]), i + 1);
    }
    return bits;
}

uint32_t RenderTextureBits(const GraphicsCaps& caps) {
    // Depth, shadow map, half-float ARGB, float ARGB, 10-bit ARGB, float R and half-float RG.
    static const int32_t kPositions[] = {63, 65, 64, 73, 70, 76, 75};
    uint32_t bits = 1;
    for (int32_t i = 0; i < 7; ++i) {
        bits |= Bit(FormatSupportFlag(caps, kPositions[i]), i + 1);
    }
    return bits;
}

uint32_t CapabilityBits(const GraphicsCaps& caps) {
    return 1u | Bit(caps.npot == 2, 1) | Bit(caps.gles.hasComputeShader, 2) | Bit(caps.gles.hasInstancing, 3) |
           Bit(caps.hasRenderToTexture, 4) | Bit(caps.hasNativeShadowMap, 5) | Bit(caps.gles.hasSparseTextures, 6) |
           Bit(caps.hasHalfVertexFormat, 7) | Bit(caps.hasCubeRenderTextures, 8) | Bit(caps.hasMultisampling, 9) |
           Bit(caps.hasAnisotropicFiltering, 10) | Bit(caps.hasSRGBReadWrite, 11) | Bit(caps.gles.hasTimerQuery, 12) |
           Bit(caps.has3DTexture, 13);
}

uint32_t FlagsWord(const GraphicsCaps& caps) {
    return kFlagsBase | Bit(caps.hasNativeDepthTexture, 24) | Bit(caps.hasNativeShadowMap, 25);
}

std::string OperatingSystem() {
    const char* version = GetSystemVersion();
    return Text(GetSystemName()) + " " + (version != nullptr ? version : "");
}

std::string AppId() {
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? Text(settings->bundleIdentifier) : std::string();
}

std::string ProjectId() {
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? Text(settings->cloudProjectId) : std::string();
}

std::string Md5Hex(const std::string& data) {
    uint8_t digest[16];
    DirevComputeMD5(data.data(), data.size(), digest);
    return BytesToHexString(digest, sizeof(digest));
}

// The form's fields in order: texts form-encoded, numbers as signed 32-bit decimals.
class Form {
public:
    void Text(const char* name, std::string_view value) {
        m_Body += name;
        m_Body += HardwareReportFormEncode(value);
    }
    void Number(const char* name, uint32_t value) {
        m_Body += name;
        m_Body += Decimal(value);
    }
    const std::string& Body() const { return m_Body; }

private:
    std::string m_Body;
};

std::string ReportForm() {
    const GraphicsCaps& caps = GetGraphicsCaps();
    const std::string uuid = ::Text(GetVendorIdentifier());
    const std::string os = OperatingSystem();
    std::string cpu = GetMachineName();
    if (cpu.empty()) {
        cpu = "UNKNOWN";
    }
    const std::string gfxname = ::Text(caps.rendererName);
    const std::string gfxvendor = ::Text(caps.vendorName);
    const std::string gfxdriver = ::Text(caps.driverVersionText);
    const std::string gfxversion = StripDriverFromVersion(::Text(caps.versionText), gfxdriver);

    const ScreenManager* screen = GetScreenManagerOrNull();
    const std::string screenText = FormatString("%u x %u", screen != nullptr ? uint32_t(screen->GetWidth()) : 0u,
                                                screen != nullptr ? uint32_t(screen->GetHeight()) : 0u);
    const BuildSettings* build = GetBuildSettings();
    const std::string projectId = ProjectId();

    Form form;
    form.Text("os=", os);
    form.Text("&cpu=", cpu);
    form.Text("&gfxname=", gfxname);
    form.Text("&gfxvendor=", gfxvendor);
    form.Text("&gfxversion=", gfxversion);
    form.Text("&gfxdriver=", gfxdriver);
    form.Number("&gfxshader=", uint32_t(caps.shaderLevel));
    if (IsGfxDeviceCreated()) {
        form.Number("&gfxapi=", uint32_t(GetGfxDevice().GetRenderer()));
    }
    form.Number("&gfxtex=", TextureBits(caps));
    form.Number("&gfxrt=", RenderTextureBits(caps));
    form.Number("&gfxflags=", CapabilityBits(caps));
    form.Number("&cpucount=", GetProcessorCount());
    form.Number("&cpufreq=", 0);
    form.Number("&ram=", GetPhysicalMemoryMB());
    form.Number("&vram=", uint32_t(int32_t(caps.videoMemoryMB)));
    form.Text("&screen=", screenText);
    form.Number("&dpi=", screen != nullptr ? uint32_t(int32_t(screen->GetDPI())) : 0u);
    form.Number("&platform=", kReportPlatform);
    form.Number("&flags=", FlagsWord(caps));
    form.Text("&hash=", Md5Hex(kHashPrefix + uuid + os + cpu + gfxname + gfxvendor + gfxversion));
    form.Text("&appId=", AppId());
    form.Text("&uuid=", uuid);
    form.Text("&model=", ::Text(GetDeviceModel()));
    form.Text("&direv=", WWW::kVersion);
    form.Text("&build=", build != nullptr ? ::Text(build->m_Version) : std::string());
    if (!projectId.empty()) {
        form.Text("&projectId=", projectId);
    }
    return form.Body();
}

std::string UpdateForm() {
    const std::string projectId = ProjectId();
    Form form;
    if (!projectId.empty()) {
        form.Text("&projectId=", projectId);
    }
    form.Text("&lang=", SystemLanguageToISOCode(DirevSystemLanguage()));
    form.Text("&direv=", WWW::kVersion);
    form.Text("&os=", OperatingSystem());
    form.Text("&appId=", AppId());
    form.Text("&uuid=", ::Text(GetVendorIdentifier()));
    form.Number("&platform=", kReportPlatform);
    return form.Body();
}

WWW* Post(const char* path, const std::string& body) {
    const std::string url = "https://" + GetHardwareStatsHost() + path;
    const WWWHeaders headers{{EngineString("Content-Type"), EngineString("application/x-www-form-urlencoded")}};
    return WWW::Create(url.c_str(), body.data(), int32_t(body.size()), headers, 0, Hash128(), 0);
}

void SendUpdate(HardwareInfoReporter& reporter) {
    if (!StatisticsWanted()) {
        return;
    }
    const std::string body = UpdateForm();
    if (reporter.requests[1] != nullptr) {
        reporter.requests[1]->Release();
    }
    reporter.requests[1] = Post(kUpdatePath, body);
}

} // namespace

const char* const kHardwareStatsHostKey = "VesprinHardwareStatsHost";

std::string GetHardwareStatsHost() {
    return InfoString(kHardwareStatsHostKey);
}

std::string HardwareReportFormEncode(std::string_view text) {
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            encoded += '+';
        } else if (byte < 0x20 || byte > 0x7E || std::string_view(kReserved).find(c) != std::string_view::npos) {
            char hex[2];
            BytesToHex(&byte, 1, hex);
            encoded += '%';
            encoded.append(hex, 2);
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string StripDriverFromVersion(std::string version, std::string_view driver) {
    if (driver.empty() || driver.size() > version.size()) {
        return version;
    }
    const size_t at = version.find(driver);
    if (at != std::string::npos && at >= 2) {
        version.erase(at - 1, driver.size() + 1);
    }
    return version;
}

void SetHardwareStatsClockForTests(time_t (*clock)()) {
    gClock = clock;
}

void HardwareInfoReporter::SendReport() {
    if (gRegisteredReporter == nullptr) {
        gRegisteredReporter = this;
        CallbackArray_Register(GetGlobalCallbacks().pauseChanged, &HardwareInfoReporter::OnPauseChanged);
    }
    if (!StatisticsWanted() || GetPreferenceBool(kStatsDoneKey, false)) {
        return;
    }
    SetPreferenceBool(kStatsDoneKey, true);
    const std::string body = ReportForm();
    if (requests[0] != nullptr) {
        requests[0]->Release();
    }
    requests[0] = Post(kReportPath, body);
}

void HardwareInfoReporter::Shutdown() {
    for (WWW*& request : requests) {
        if (request != nullptr) {
            request->Release();
            request = nullptr;
        }
    }
    CallbackArray_Unregister(GetGlobalCallbacks().pauseChanged, &HardwareInfoReporter::OnPauseChanged);
    if (gRegisteredReporter == this) {
        gRegisteredReporter = nullptr;
    }
}

void HardwareInfoReporter::OnPauseChanged(bool paused) {
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr || !settings->GetSubmitAnalytics()) {
        return;
    }
    const time_t now = Now();
    if (gRegisteredReporter != nullptr && !paused && now >= gNextUpdateTime) {
        SendUpdate(*gRegisteredReporter);
    }
    gNextUpdateTime = now + kUpdateInterval;
}
