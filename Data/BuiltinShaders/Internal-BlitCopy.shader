// Copies "_MainTex" onto the target as it is: the full-screen quad of a blit, without depth test, depth
// writes, culling or blending. OpenGL ES compiles a pass from one GLSL text in the vertex program
// ("#ifdef VERTEX" and "#ifdef FRAGMENT" blocks); the fragment program's text is empty.
shader "Hidden/BlitCopy" {
    properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    subshader {
        ztest always
        cull off
        zwrite off
        pass {
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "texcoord" texcoord0
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = texture(_MainTex, xlv_TEXCOORD0);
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
    fallback off
}
