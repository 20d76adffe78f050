// Drawn in place of a shader that cannot run here: solid magenta, so that the fault shows.
shader "Hidden/InternalErrorShader" {
    subshader {
        tags { "RenderType" = "Opaque" }
        pass {
            program "vp" {
                subprogram "gles3 " {
                    bind "vertex" vertex
                    matrix 0 [glstate_matrix_mvp]
                    "#version 300 es
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
"
                }
            }
            program "fp" {
                subprogram "gles3 " {
                    "#version 300 es
layout(location = 0) out lowp vec4 _glesFragData;
void main() {
    _glesFragData = vec4(1.0, 0.0, 1.0, 1.0);
}
"
                }
            }
        }
    }
    fallback off
}
