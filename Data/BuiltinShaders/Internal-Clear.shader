// Clears a part of the render target by drawing: the colour comes from the vertices, depth and
// stencil are written unconditionally. Pass 0 writes colour and depth, pass 1 colour only, pass 2 depth
// only. OpenGL ES compiles a pass from one GLSL text in the vertex program ("#ifdef VERTEX" and
// "#ifdef FRAGMENT" blocks); the fragment program's text is empty.
shader "Hidden/InternalClear" {
    subshader {
        ztest always
        cull off
        pass {
            zwrite on
            colormask rgba
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = _glesVertex;
    xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = xlv_COLOR;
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
        pass {
            zwrite off
            colormask rgba
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = _glesVertex;
    xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = xlv_COLOR;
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
        pass {
            zwrite on
            colormask 0
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() {
    gl_Position = _glesVertex;
}
#endif
#ifdef FRAGMENT
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = vec4(0.0);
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
