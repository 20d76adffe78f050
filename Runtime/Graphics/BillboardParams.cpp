#include "Runtime/Graphics/BillboardParams.h"

#include "Runtime/Shaders/BuiltinShaderParamNames.h"

#include <cmath>

namespace {

// Built-in vector slots of the three names, found once in the name table.
struct BillboardSlots {
    int32_t normal, tangent, cameraParams;
};

int32_t VectorSlot(const char* name) {
    return BuiltinShaderParamNames::FindInTable(BuiltinShaderParamNames::kVectorStart,
                                                BuiltinShaderParamNames::kVectorCount, name);
}

const BillboardSlots& Slots() {
    static const BillboardSlots slots = {VectorSlot("direv_BillboardNormal"), VectorSlot("direv_BillboardTangent"),
                                         VectorSlot("direv_BillboardCameraParams")};
    return slots;
}

Vector3f NormalizeOrZero(const Vector3f& v) {
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : v;
}

} // namespace

int32_t GetBillboardFaceCameraPosKeyword() {
    // Not cached: the keyword map can be rebuilt, and a kept index would then name another keyword.
    return ShaderKeywordMap::GetIndex("BILLBOARD_FACE_CAMERA_POS");
}

float SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& parameters,
                               bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& position) {
    if (faceCameraPosition) {
        keywords.Enable(GetBillboardFaceCameraPosKeyword());
    } else {
        keywords.Disable(GetBillboardFaceCameraPosKeyword());
    }
    const Vector3f forward(worldToCamera.Get(2, 0), worldToCamera.Get(2, 1), worldToCamera.Get(2, 2));
    Vector3f normal(-forward.z, 0.0f, forward.x);
    if (SqrMagnitude(normal) <= 1e-6f) {
        // Looking straight up or down: the view's first row.
        normal = Vector3f(worldToCamera.Get(0, 0), worldToCamera.Get(0, 1), worldToCamera.Get(0, 2));
    }
    normal = NormalizeOrZero(normal);
    const Vector3f tangent = NormalizeOrZero(Vector3f(normal.z, 0.0f, -normal.x));
    float angle = std::atan2(-normal.x, normal.z);
    if (angle < 0.0f) {
        angle += 2.0f * float(M_PI);
    }
    const BillboardSlots& slots = Slots();
    parameters.vectors[slots.normal] = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    parameters.vectors[slots.tangent] = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    parameters.vectors[slots.cameraParams] = Vector4f(position.x, position.y, position.z, angle);
    return angle;
}

BillboardParamsScope::BillboardParamsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& parameters)
    : m_Keywords(keywords), m_Parameters(parameters),
      m_SavedKeyword(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword())) {
    const BillboardSlots& slots = Slots();
    m_SavedVectors[0] = parameters.vectors[slots.normal];
    m_SavedVectors[1] = parameters.vectors[slots.tangent];
    m_SavedVectors[2] = parameters.vectors[slots.cameraParams];
}

BillboardParamsScope::~BillboardParamsScope() {
    if (!m_Changed) {
        return;
    }
    if (m_SavedKeyword) {
        m_Keywords.Enable(GetBillboardFaceCameraPosKeyword());
    } else {
        m_Keywords.Disable(GetBillboardFaceCameraPosKeyword());
    }
    const BillboardSlots& slots = Slots();
    m_Parameters.vectors[slots.normal] = m_SavedVectors[0];
    m_Parameters.vectors[slots.tangent] = m_SavedVectors[1];
    m_Parameters.vectors[slots.cameraParams] = m_SavedVectors[2];
}

float BillboardParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& position) {
    m_Changed = true;
    return SetBillboardCameraParams(m_Keywords, m_Parameters, faceCameraPosition, worldToCamera, position);
}
