// The sprites' default shader: the texture times the vertex colour, blended over the target by its alpha,
// without depth writes or culling. The "ETC1_EXTERNAL_ALPHA" variant takes the alpha from the red channel
// of a second texture, for colour textures whose format holds no alpha. OpenGL ES compiles a pass from
// one GLSL text in the vertex program ("#ifdef VERTEX" and "#ifdef FRAGMENT" blocks); the fragment
// program's text is empty.
shader "Sprites/Default" {
    properties {
        _MainTex ("Sprite Texture", 2D) = "white" {}
        _AlphaTex ("External Alpha", 2D) = "white" {}
    }
    subshader {
        tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" "PreviewType" = "Plane" "CanUseSpriteAtlas" = "True" }
        cull off
        lighting off
        zwrite off
        blend srcalpha oneminussrcalpha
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
    lowp vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    _glesFragData = color * xlv_COLOR;
}
#endif
"
                }
                subprogram "gles3 " {
                    keywords { "ETC1_EXTERNAL_ALPHA" }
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
uniform lowp sampler2D _AlphaTex;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    lowp vec4 color = texture(_MainTex, xlv_TEXCOORD0);
    color.a = texture(_AlphaTex, xlv_TEXCOORD0).r;
    _glesFragData = color * xlv_COLOR;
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
