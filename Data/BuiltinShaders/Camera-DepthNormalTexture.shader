// The camera's depth-normals texture: drawn as the replacement shader of objects whose "RenderType" is
// "Opaque". Each pixel holds the view-space normal in xy (stereographic projection, scaled by 1/1.7777
// and moved into 0..1) and the linear depth (view depth times 1/far, 0..1) in zw as two 8-bit halves.
// OpenGL ES compiles a pass from one GLSL text in the vertex program ("#ifdef VERTEX" and "#ifdef
// FRAGMENT" blocks); the fragment program's text is empty.
shader "Hidden/Camera-DepthNormalTexture" {
    subshader {
        tags { "RenderType" = "Opaque" }
        pass {
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "normal" normal
                    matrix 0 [glstate_matrix_mvp]
                    matrix 4 [glstate_matrix_modelview0]
                    matrix 8 [glstate_matrix_invtrans_modelview0]
                    vector 12 [_ProjectionParams]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0.xyz = mat3(glstate_matrix_invtrans_modelview0) * _glesNormal;
    xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_TEXCOORD0;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
    highp vec2 normal = n.xy / ((n.z + 1.0) * 1.7777) * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 0.99998));
    depth.x -= depth.y / 255.0;
    _glesFragData = vec4(normal, depth);
}
#endif
"
                }
            }
            program "fp" {
                subprogram "gles3 " {
                    ""
                }
            }
        }
    }
}
