// Draws GUI textures and the splash: "_MainTex" times twice the vertex colour (a tint of 0.5 keeps the
// texture as it is), blended over the target by its alpha, without depth test, depth writes or culling.
// OpenGL ES compiles a pass from one GLSL text in the vertex program ("#ifdef VERTEX" and "#ifdef
// FRAGMENT" blocks); the fragment program's text is empty.
shader "Hidden/Internal-GUITexture" {
    properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    subshader {
        lighting off
        blend srcalpha oneminussrcalpha
        cull off
        zwrite off
        ztest always
        pass {
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    bind "texcoord" texcoord0
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = 2.0 * texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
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
