// GPU programs of the Metal device: one stage compiled from Metal shading-language text.
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalContext.h"
#include "Runtime/Logging/LogReporter.h"

#include <string>

GpuProgramMetal::GpuProgramMetal() {
    m_Value = 2;
}

GpuProgramMetal::~GpuProgramMetal() = default;

// Writing the program's constants comes with the device's constant buffers.
void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) {}

void GpuProgramMetal::SetLabel(const char* text) {
    m_Label.reset(text != nullptr ? PlatformString::CreateWithUTF8(text) : nullptr);
}

bool GpuProgramMetal::CreateFromShaderLangSource(int32_t programType, const char* text, size_t length) {
    m_Stage = programType == kGpuProgramMetalVS ? kStageVertex : kStageFragment;
    m_StageCode = m_Stage;
    const bool created = CreateFromSource(text, length, kEntryPointName);
    if (!created) {
        m_NotSupported = true;
    }
    return created;
}

bool GpuProgramMetal::CreateFromSource(const char* text, size_t length, const char* entryName) {
    mtl::Ref<mtl::Library> library = MetalNewLibraryFromSource(text, length);
    if (!library) {
        return false;
    }
    return LoadEntryPoint(library.Get(), entryName);
}

bool GpuProgramMetal::LoadEntryPoint(mtl::Library* library, const char* entryName) {
    m_Function = library != nullptr ? library->NewFunctionWithName(entryName) : nullptr;
    if (!m_Function) {
        LogToConsoleF("Metal: Failed to get shader entry point '%s'\n", entryName);
    }
    return static_cast<bool>(m_Function);
}

GpuProgramMetal* CreateGpuProgramMetal(int32_t programType, const char* source, size_t length) {
    auto* program = new GpuProgramMetal();
    program->CreateFromShaderLangSource(programType, source, length);
    return program;
}

mtl::Ref<mtl::Library> MetalNewLibraryFromSource(const char* text, size_t length) {
    mtl::Device* device = GetMetalContext().device.Get();
    if (device == nullptr || text == nullptr) {
        return nullptr;
    }
    // A length that counts the terminating zero gives the same text.
    std::string source(text, length);
    while (!source.empty() && source.back() == '\0') {
        source.pop_back();
    }
    mtl::Ref<mtl::Error> error;
    mtl::Ref<mtl::Library> library = device->NewLibraryWithSource(source.c_str(), nullptr, &error);
    if (error) {
        const char* description = error->LocalizedDescription();
        const char* reason = error->LocalizedFailureReason();
        LogToConsoleF("%s\n%s\n\n", description != nullptr ? description : "<unknown>",
                      reason != nullptr ? reason : "");
        LogLongTextToConsole(source.c_str());
    }
    return library;
}
