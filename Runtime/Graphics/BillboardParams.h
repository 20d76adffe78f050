#pragma once

// The billboard orientation of the current view for vegetation shaders: three built-in vectors and the
// keyword "BILLBOARD_FACE_CAMERA_POS". Main thread.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// Writes "direv_BillboardNormal", "direv_BillboardTangent" and "direv_BillboardCameraParams" for the view
// and sets the keyword by faceCameraPosition; answers the view angle in [0, 2 pi).
float SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& parameters,
                               bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& position);

// Saves the keyword bit and the three vectors; when Set was called, puts them back when it ends.
class BillboardParamsScope {
public:
    BillboardParamsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& parameters);
    ~BillboardParamsScope();
    BillboardParamsScope(const BillboardParamsScope&) = delete;
    BillboardParamsScope& operator=(const BillboardParamsScope&) = delete;

    float Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& position);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderParamValues& m_Parameters;
    bool m_SavedKeyword;
    Vector4f m_SavedVectors[3];
    bool m_Changed = false;
};

// The keyword's index and the vectors' built-in slots, resolved once.
int32_t GetBillboardFaceCameraPosKeyword();
