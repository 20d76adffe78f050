// Draws the lens flares: "_FlareTexture" times the vertex colour, added to the target over everything,
// without depth writes or culling.
shader "Hidden/Internal-Flare" {
    properties {
        _FlareTexture ("Texture", 2D) = "black" {}
    }
    subshader {
        lighting off
        blend one one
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
uniform lowp sampler2D _FlareTexture;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = texture(_FlareTexture, xlv_TEXCOORD0) * xlv_COLOR;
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
