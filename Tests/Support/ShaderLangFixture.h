#pragma once

#include <string>

namespace TestSupport {

// A shader that uses most of the language: properties of every type, a category with inherited state,
// a pass with every state block, a program with parameters, a texture stage, a grab and a use pass.
inline const char* ShaderLangFixture() {
    return R"(// A fixture shader
shader "Test/Fixture" {
properties {
    _MainTex ("Base", 2d) = "white" { texgen cubereflect }
    [HideInInspector] _Color ("Tint", color) = (1, 0.5, 0.25, 1)
    _Cutoff ("Cutoff", range(0, 1)) = 0.5
    _Offset ("Offset", vector) = (1, 2, 3, 4)
    _Glow ("Glow", float) = 2
}
category {
    tags { "Queue" = "Transparent" }
    cull off
    subshader {
        lod 200
        pass {
            name "base"
            tags { "LightMode" = "Vertex" }
            blend srcalpha oneminussrcalpha
            ztest lequal
            zwrite off
            colormask rgb
            alphatest greater [_Cutoff]
            offset -1, -1
            fog { mode linear color (1, 1, 1, 1) range 10, 20 density 0.5 }
            material { diffuse [_Color] ambient (1, 1, 1) shininess 0.7 }
            stencil { ref 2 comp always pass replace fail keep zfail decrwrap }
            lighting on
            separatespecular off
            colormaterial ambientanddiffuse
            bindchannels { bind "vertex", vertex bind "texcoord", texcoord0 }
            /* programs /* nested */ follow */
            program "vp" {
                subprogram "gles " {
                    keywords { "FOG_EXP" "FIXTURE_KEY" }
                    bind "tangent" attr0
                    float 0 [_Glow]
                    vector 1 [_Color]
                    matrix 2 [glstate_matrix_mvp] 3
                    settexture 0 [_MainTex] 2d 1
                    constbuffer "PerDraw" 128
                    vector 0 [_Offset] 3
                    bindcb "PerDraw" 0
                    setbuffer 3 [_Buffer]
                    gpuprogramindex 7
                    "!!GLSL void main() {}"
                }
            }
            settexture [_MainTex] { constantcolor (1, 0, 0, 1) combine texture * primary double, texture }
        }
        grabpass { name "grab" "_GrabTexture" }
        usepass "Other/PASS"
    }
}
fallback "Diffuse"
}
)";
}

// A larger text of about `lines` lines: the fixture's sub-shader repeated.
inline std::string LargeShaderLangFixture(int lines) {
    std::string fixture = ShaderLangFixture();
    size_t start = fixture.find("    subshader {");
    size_t end = fixture.find("\n}\nfallback");
    std::string subShader = fixture.substr(start, end - start);
    std::string text = "shader \"Test/Large\" {\n";
    int perSubShader = 0;
    for (char c : subShader) {
        perSubShader += c == '\n' ? 1 : 0;
    }
    for (int written = 0; written < lines; written += perSubShader + 1) {
        text += subShader + "\n";
    }
    return text + "}\n";
}

} // namespace TestSupport
