#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct RuntimeShader;
struct RuntimePass;

// A shader asset: its ShaderLang text (the text asset's script), the compiled sub-programs (the
// decompressed container, kept only until the next build), the shaders it depends on, and the runtime
// shader built from the text. A text that does not build leaves the default (error) runtime shader.
class Shader : public TextAsset {
public:
    static constexpr int32_t kClassID = kShaderClassID;
    static constexpr const char* kClassName = "Shader";
    // Caps on the stored container: a decompressed size above either is refused.
    static constexpr uint32_t kMaxDecompressedSize = 64u * 1024u * 1024u;
    static constexpr uint32_t kMaxCompressionRatio = 255;

    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    int32_t GetClassID() const override { return kClassID; }
    const char* GetName() const override { return m_ParsedName.c_str(); }
    EngineString GetScriptClassName() const override { return m_ParsedName; }
    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    // The loading hook: a shader read again drops the default runtime shader and builds on after-load.
    void AfterLoadOnLoadingThread() override;
    DECLARE_OBJECT_TRANSFER()

    // Replaces the text and rebuilds; true when the text built (the runtime shader is not the default).
    bool SetScript(const char* text) override;
    void ParseIfNeeded();
    void ParseAndBuild();
    void UpdateShadowCasterPass();

    // Entry `index` of the sub-program container; false for an empty container or an index past it.
    bool GetSubProgramBytes(int32_t index, const uint8_t*& bytes, size_t& size) const;
    // Installs a decompressed container as reading does (tests and tools); false when it is refused.
    bool SetSubProgramContainer(const uint8_t* bytes, size_t size);
    const dynamic_array<uint8_t>& GetSubProgramBlob() const { return m_SubProgramBlob; }

    RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    bool UsesDefaultRuntimeShader() const;
    RuntimePass* GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const;
    int32_t GetActiveSubShaderIndex() const;
    int32_t FindSubShaderWithTag(int32_t tag, int32_t value) const;
    bool IsBatchingDisabled(float lodFade) const;
    bool NeedsParse() const { return m_NeedsParse; }

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    static RuntimeShader* GetDefaultRuntimeShader();
    static void ReleaseDefaultShader();
    static int32_t GetGlobalMaximumLOD();
    static void QueueRebuild(Shader* shader);
    static void QueueReset(Shader* shader);
    static void ProcessShaderQueues();
    // Test support: forgets the cached error and clear shaders and empties the queues; installs a
    // shader as the error shader (its runtime shader becomes the default); reads the queues.
    static void ResetStaticStateForTests();
    static void SetErrorShaderForTests(Shader* shader);
    static void SetClearShaderForTests(Shader* shader);
    static const std::vector<int32_t>& GetRebuildQueueForTests();
    static const std::vector<int32_t>& GetResetQueueForTests();

private:
    void ReadSubProgramBlob(uint32_t decompressedSize, const dynamic_array<uint8_t>& stored);
    void FindShadowCasterPass();
    void ForgetRuntimeShader();

    RuntimeShader* m_RuntimeShader = nullptr;
    RuntimePass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    EngineString m_ParsedName;
    dynamic_array<uint8_t> m_SubProgramBlob;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    bool m_Building = false; // a lookup made by its own build does not build it again
};
