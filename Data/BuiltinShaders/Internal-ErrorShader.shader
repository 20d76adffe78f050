// Drawn in place of a shader that cannot run here: solid magenta, so that the fault shows.
// OpenGL ES compiles a pass from one GLSL text in the vertex program, its stages in "#ifdef VERTEX"
// and "#ifdef FRAGMENT" blocks; the fragment program's text is empty.
shader "Hidden/InternalErrorShader" {
    subshader {
        tags { "RenderType" = "Opaque" }
        pass {
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = vec4(1.0, 0.0, 1.0, 1.0);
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
