// Clears a part of the render target by drawing a quad over it (the colour comes from the vertices, the
// depth is the far plane). Pass n clears what clear flags n ask for: bit 0 colour, bit 1 depth, bit 2
// stencil (set to 0); pass 0 writes nothing. OpenGL ES compiles a pass from one GLSL text in the vertex
// program ("#ifdef VERTEX" and "#ifdef FRAGMENT" blocks); the fragment program's text is empty.
shader "Hidden/InternalClear" {
    subshader {
        ztest always
        cull off
        pass {
            zwrite off
            colormask 0
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
                    bind "color" color
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
            colormask rgba
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
            colormask 0
            stencil { ref 0 comp always pass replace }
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
            stencil { ref 0 comp always pass replace }
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
            stencil { ref 0 comp always pass replace }
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
            colormask rgba
            stencil { ref 0 comp always pass replace }
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    bind "color" color
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
    }
    fallback off
}
