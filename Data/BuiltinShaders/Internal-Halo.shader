// Draws the halos: a soft round glow in the vertex colour, fading from the centre of each sprite to its
// edge, added to the target, depth-tested but not written, both sides.
shader "Hidden/Internal-Halo" {
    subshader {
        lighting off
        blend one one
        cull off
        zwrite off
        ztest lequal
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
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    highp float glow = clamp(1.0 - length(xlv_TEXCOORD0 * 2.0 - 1.0), 0.0, 1.0);
    _glesFragData = xlv_COLOR * (glow * glow);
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
