#pragma once

#include "Runtime/GfxDevice/opengles/GLIncludesGLES.h"

// Every GL function the OpenGL ES device calls, one typed pointer per name; null when the running GL does
// not export it. X(name, pointer type).
#define GLES_CORE_ENTRY(X, name) X(name, decltype(&::name))
#define GLES_CORE_ENTRY_POINTS(X)                                                                                      \
    GLES_CORE_ENTRY(X, glActiveTexture)                                                                                \
    GLES_CORE_ENTRY(X, glAttachShader)                                                                                 \
    GLES_CORE_ENTRY(X, glBindAttribLocation)                                                                           \
    GLES_CORE_ENTRY(X, glBindBuffer)                                                                                   \
    GLES_CORE_ENTRY(X, glBindFramebuffer)                                                                              \
    GLES_CORE_ENTRY(X, glBindRenderbuffer)                                                                             \
    GLES_CORE_ENTRY(X, glBindTexture)                                                                                  \
    GLES_CORE_ENTRY(X, glBlendEquation)                                                                                \
    GLES_CORE_ENTRY(X, glBlendEquationSeparate)                                                                        \
    GLES_CORE_ENTRY(X, glBlendFuncSeparate)                                                                            \
    GLES_CORE_ENTRY(X, glBufferData)                                                                                   \
    GLES_CORE_ENTRY(X, glBufferSubData)                                                                                \
    GLES_CORE_ENTRY(X, glCheckFramebufferStatus)                                                                       \
    GLES_CORE_ENTRY(X, glClear)                                                                                        \
    GLES_CORE_ENTRY(X, glClearColor)                                                                                   \
    GLES_CORE_ENTRY(X, glClearDepthf)                                                                                  \
    GLES_CORE_ENTRY(X, glClearStencil)                                                                                 \
    GLES_CORE_ENTRY(X, glColorMask)                                                                                    \
    GLES_CORE_ENTRY(X, glCompileShader)                                                                                \
    GLES_CORE_ENTRY(X, glCompressedTexImage2D)                                                                         \
    GLES_CORE_ENTRY(X, glCompressedTexSubImage2D)                                                                      \
    GLES_CORE_ENTRY(X, glCopyTexImage2D)                                                                               \
    GLES_CORE_ENTRY(X, glCopyTexSubImage2D)                                                                            \
    GLES_CORE_ENTRY(X, glCreateProgram)                                                                                \
    GLES_CORE_ENTRY(X, glCreateShader)                                                                                 \
    GLES_CORE_ENTRY(X, glCullFace)                                                                                     \
    GLES_CORE_ENTRY(X, glDeleteBuffers)                                                                                \
    GLES_CORE_ENTRY(X, glDeleteFramebuffers)                                                                           \
    GLES_CORE_ENTRY(X, glDeleteProgram)                                                                                \
    GLES_CORE_ENTRY(X, glDeleteRenderbuffers)                                                                          \
    GLES_CORE_ENTRY(X, glDeleteShader)                                                                                 \
    GLES_CORE_ENTRY(X, glDeleteTextures)                                                                               \
    GLES_CORE_ENTRY(X, glDepthFunc)                                                                                    \
    GLES_CORE_ENTRY(X, glDepthMask)                                                                                    \
    GLES_CORE_ENTRY(X, glDisable)                                                                                      \
    GLES_CORE_ENTRY(X, glDisableVertexAttribArray)                                                                     \
    GLES_CORE_ENTRY(X, glDrawArrays)                                                                                   \
    GLES_CORE_ENTRY(X, glDrawElements)                                                                                 \
    GLES_CORE_ENTRY(X, glIsEnabled)                                                                                    \
    GLES_CORE_ENTRY(X, glIsTexture)                                                                                    \
    GLES_CORE_ENTRY(X, glEnable)                                                                                       \
    GLES_CORE_ENTRY(X, glEnableVertexAttribArray)                                                                      \
    GLES_CORE_ENTRY(X, glFinish)                                                                                       \
    GLES_CORE_ENTRY(X, glFlush)                                                                                        \
    GLES_CORE_ENTRY(X, glFramebufferRenderbuffer)                                                                      \
    GLES_CORE_ENTRY(X, glFramebufferTexture2D)                                                                         \
    GLES_CORE_ENTRY(X, glFrontFace)                                                                                    \
    GLES_CORE_ENTRY(X, glGenBuffers)                                                                                   \
    GLES_CORE_ENTRY(X, glGenerateMipmap)                                                                               \
    GLES_CORE_ENTRY(X, glGenFramebuffers)                                                                              \
    GLES_CORE_ENTRY(X, glGenRenderbuffers)                                                                             \
    GLES_CORE_ENTRY(X, glGenTextures)                                                                                  \
    GLES_CORE_ENTRY(X, glGetActiveAttrib)                                                                              \
    GLES_CORE_ENTRY(X, glGetActiveUniform)                                                                             \
    GLES_CORE_ENTRY(X, glGetAttribLocation)                                                                            \
    GLES_CORE_ENTRY(X, glGetError)                                                                                     \
    GLES_CORE_ENTRY(X, glGetFramebufferAttachmentParameteriv)                                                          \
    GLES_CORE_ENTRY(X, glGetIntegerv)                                                                                  \
    GLES_CORE_ENTRY(X, glGetProgramiv)                                                                                 \
    GLES_CORE_ENTRY(X, glGetProgramInfoLog)                                                                            \
    GLES_CORE_ENTRY(X, glValidateProgram)                                                                              \
    GLES_CORE_ENTRY(X, glGetShaderiv)                                                                                  \
    GLES_CORE_ENTRY(X, glGetShaderSource)                                                                              \
    GLES_CORE_ENTRY(X, glGetShaderInfoLog)                                                                             \
    GLES_CORE_ENTRY(X, glGetShaderPrecisionFormat)                                                                     \
    GLES_CORE_ENTRY(X, glGetString)                                                                                    \
    GLES_CORE_ENTRY(X, glGetTexParameteriv)                                                                            \
    GLES_CORE_ENTRY(X, glGetUniformfv)                                                                                 \
    GLES_CORE_ENTRY(X, glGetUniformiv)                                                                                 \
    GLES_CORE_ENTRY(X, glGetUniformLocation)                                                                           \
    GLES_CORE_ENTRY(X, glGetVertexAttribfv)                                                                            \
    GLES_CORE_ENTRY(X, glGetVertexAttribiv)                                                                            \
    GLES_CORE_ENTRY(X, glGetVertexAttribPointerv)                                                                      \
    GLES_CORE_ENTRY(X, glLinkProgram)                                                                                  \
    GLES_CORE_ENTRY(X, glPixelStorei)                                                                                  \
    GLES_CORE_ENTRY(X, glPolygonOffset)                                                                                \
    GLES_CORE_ENTRY(X, glReadPixels)                                                                                   \
    GLES_CORE_ENTRY(X, glRenderbufferStorage)                                                                          \
    GLES_CORE_ENTRY(X, glScissor)                                                                                      \
    GLES_CORE_ENTRY(X, glShaderSource)                                                                                 \
    GLES_CORE_ENTRY(X, glStencilFunc)                                                                                  \
    GLES_CORE_ENTRY(X, glStencilFuncSeparate)                                                                          \
    GLES_CORE_ENTRY(X, glStencilMask)                                                                                  \
    GLES_CORE_ENTRY(X, glStencilOp)                                                                                    \
    GLES_CORE_ENTRY(X, glStencilOpSeparate)                                                                            \
    GLES_CORE_ENTRY(X, glTexImage2D)                                                                                   \
    GLES_CORE_ENTRY(X, glTexParameterf)                                                                                \
    GLES_CORE_ENTRY(X, glTexParameteri)                                                                                \
    GLES_CORE_ENTRY(X, glTexParameteriv)                                                                               \
    GLES_CORE_ENTRY(X, glTexSubImage2D)                                                                                \
    GLES_CORE_ENTRY(X, glUniform1fv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniform1i)                                                                                    \
    GLES_CORE_ENTRY(X, glUniform1iv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniform2fv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniform2iv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniform3fv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniform3iv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniform4fv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniform4iv)                                                                                   \
    GLES_CORE_ENTRY(X, glUniformMatrix3fv)                                                                             \
    GLES_CORE_ENTRY(X, glUniformMatrix4fv)                                                                             \
    GLES_CORE_ENTRY(X, glUseProgram)                                                                                   \
    GLES_CORE_ENTRY(X, glVertexAttrib4f)                                                                               \
    GLES_CORE_ENTRY(X, glVertexAttribPointer)                                                                          \
    GLES_CORE_ENTRY(X, glViewport)                                                                                     \
    GLES_CORE_ENTRY(X, glGenQueries)                                                                                   \
    GLES_CORE_ENTRY(X, glDeleteQueries)                                                                                \
    GLES_CORE_ENTRY(X, glBeginQuery)                                                                                   \
    GLES_CORE_ENTRY(X, glEndQuery)                                                                                     \
    GLES_CORE_ENTRY(X, glGetQueryObjectuiv)                                                                            \
    GLES_CORE_ENTRY(X, glBindVertexArray)                                                                              \
    GLES_CORE_ENTRY(X, glIsVertexArray)                                                                                \
    GLES_CORE_ENTRY(X, glDeleteVertexArrays)                                                                           \
    GLES_CORE_ENTRY(X, glGenVertexArrays)                                                                              \
    GLES_CORE_ENTRY(X, glBeginTransformFeedback)                                                                       \
    GLES_CORE_ENTRY(X, glEndTransformFeedback)                                                                         \
    GLES_CORE_ENTRY(X, glTransformFeedbackVaryings)                                                                    \
    GLES_CORE_ENTRY(X, glBindTransformFeedback)                                                                        \
    GLES_CORE_ENTRY(X, glDeleteTransformFeedbacks)                                                                     \
    GLES_CORE_ENTRY(X, glGenTransformFeedbacks)                                                                        \
    GLES_CORE_ENTRY(X, glTexImage3D)                                                                                   \
    GLES_CORE_ENTRY(X, glTexSubImage3D)                                                                                \
    GLES_CORE_ENTRY(X, glTexStorage2D)                                                                                 \
    GLES_CORE_ENTRY(X, glTexStorage3D)                                                                                 \
    GLES_CORE_ENTRY(X, glBlitFramebuffer)                                                                              \
    GLES_CORE_ENTRY(X, glRenderbufferStorageMultisample)                                                               \
    GLES_CORE_ENTRY(X, glGetStringi)                                                                                   \
    GLES_CORE_ENTRY(X, glGetIntegeri_v)                                                                                \
    GLES_CORE_ENTRY(X, glMapBufferRange)                                                                               \
    GLES_CORE_ENTRY(X, glUnmapBuffer)                                                                                  \
    GLES_CORE_ENTRY(X, glFlushMappedBufferRange)                                                                       \
    GLES_CORE_ENTRY(X, glInvalidateFramebuffer)                                                                        \
    GLES_CORE_ENTRY(X, glDrawArraysInstanced)                                                                          \
    GLES_CORE_ENTRY(X, glDrawElementsInstanced)                                                                        \
    GLES_CORE_ENTRY(X, glCopyBufferSubData)                                                                            \
    GLES_CORE_ENTRY(X, glDrawBuffers)                                                                                  \
    GLES_CORE_ENTRY(X, glReadBuffer)                                                                                   \
    GLES_CORE_ENTRY(X, glBindBufferBase)                                                                               \
    GLES_CORE_ENTRY(X, glGetActiveUniformsiv)                                                                          \
    GLES_CORE_ENTRY(X, glGetUniformBlockIndex)                                                                         \
    GLES_CORE_ENTRY(X, glGetActiveUniformBlockiv)                                                                      \
    GLES_CORE_ENTRY(X, glGetActiveUniformBlockName)                                                                    \
    GLES_CORE_ENTRY(X, glUniformBlockBinding)                                                                          \
    GLES_CORE_ENTRY(X, glVertexAttribIPointer)                                                                         \
    GLES_CORE_ENTRY(X, glUniform1uiv)                                                                                  \
    GLES_CORE_ENTRY(X, glUniform2uiv)                                                                                  \
    GLES_CORE_ENTRY(X, glUniform3uiv)                                                                                  \
    GLES_CORE_ENTRY(X, glUniform4uiv)                                                                                  \
    GLES_CORE_ENTRY(X, glGetProgramBinary)                                                                             \
    GLES_CORE_ENTRY(X, glProgramBinary)                                                                                \
    GLES_CORE_ENTRY(X, glProgramParameteri)                                                                            \
    GLES_CORE_ENTRY(X, glGenSamplers)                                                                                  \
    GLES_CORE_ENTRY(X, glDeleteSamplers)                                                                               \
    GLES_CORE_ENTRY(X, glBindSampler)                                                                                  \
    GLES_CORE_ENTRY(X, glSamplerParameteri)                                                                            \
    GLES_CORE_ENTRY(X, glGetInternalformativ)                                                                          \
    GLES_CORE_ENTRY(X, glFenceSync)                                                                                    \
    GLES_CORE_ENTRY(X, glClientWaitSync)                                                                               \
    GLES_CORE_ENTRY(X, glDeleteSync)                                                                                   \
    GLES_CORE_ENTRY(X, glProgramUniform1fv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniform1iv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniform2fv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniform2iv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniform3fv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniform3iv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniform4fv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniform4iv)                                                                            \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix2fv)                                                                      \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix3fv)                                                                      \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix4fv)                                                                      \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix2x3fv)                                                                    \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix3x2fv)                                                                    \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix2x4fv)                                                                    \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix4x2fv)                                                                    \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix3x4fv)                                                                    \
    GLES_CORE_ENTRY(X, glProgramUniformMatrix4x3fv)                                                                    \
    GLES_CORE_ENTRY(X, glProgramUniform1uiv)                                                                           \
    GLES_CORE_ENTRY(X, glProgramUniform2uiv)                                                                           \
    GLES_CORE_ENTRY(X, glProgramUniform3uiv)                                                                           \
    GLES_CORE_ENTRY(X, glProgramUniform4uiv)                                                                           \
    GLES_CORE_ENTRY(X, glBindImageTexture)                                                                             \
    GLES_CORE_ENTRY(X, glDispatchCompute)                                                                              \
    GLES_CORE_ENTRY(X, glGetProgramInterfaceiv)                                                                        \
    GLES_CORE_ENTRY(X, glGetProgramResourceName)                                                                       \
    GLES_CORE_ENTRY(X, glGetProgramResourceiv)                                                                         \
    GLES_CORE_ENTRY(X, glDrawArraysIndirect)                                                                           \
    GLES_CORE_ENTRY(X, glMemoryBarrier)                                                                                \
    GLES_CORE_ENTRY(X, glTexStorage2DMultisample)                                                                      \
    GLES_CORE_ENTRY(X, glPatchParameteri)                                                                              \
    X(glPatchParameterfv, PFNGLPATCHPARAMETERFVPROC_)                                                                  \
    X(glQueryCounter, PFNGLQUERYCOUNTERPROC_)                                                                          \
    X(glGetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VPROC_)                                                            \
    X(glDrawBuffer, PFNGLDRAWBUFFERPROC_)                                                                              \
    X(glPolygonMode, PFNGLPOLYGONMODEPROC_)                                                                            \
    X(glClearDepth, PFNGLCLEARDEPTHPROC_)                                                                              \
    GLES_CORE_ENTRY(X, glDrawElementsBaseVertex)                                                                       \
    GLES_CORE_ENTRY(X, glDrawElementsInstancedBaseVertex)                                                              \
    X(glClearBufferData, PFNGLCLEARBUFFERDATAPROC_)                                                                    \
    X(glClearBufferSubData, PFNGLCLEARBUFFERSUBDATAPROC_)

// The slots only extensions fill (the member carries the role's name, not the extension's).
#define GLES_EXTENSION_ENTRY_POINTS(X)                                                                                 \
    X(glBufferStorage, PFNGLBUFFERSTORAGEEXTPROC)                                                                      \
    X(glFramebufferTexture2DMultisample, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC)                                  \
    X(glResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC)                               \
    X(glMapBuffer, PFNGLMAPBUFFEROESPROC)                                                                              \
    X(glDebugMessageControl, PFNGLDEBUGMESSAGECONTROLKHRPROC)                                                          \
    X(glDebugMessageCallback, PFNGLDEBUGMESSAGECALLBACKKHRPROC)                                                        \
    X(glDebugMessageInsert, PFNGLDEBUGMESSAGEINSERTKHRPROC)                                                            \
    X(glObjectLabel, PFNGLOBJECTLABELKHRPROC)                                                                          \
    X(glGetObjectLabel, PFNGLGETOBJECTLABELKHRPROC)                                                                    \
    X(glLabelObjectEXT, PFNGLLABELOBJECTEXTPROC)                                                                       \
    X(glGetObjectLabelEXT, PFNGLGETOBJECTLABELEXTPROC)                                                                 \
    X(glPushDebugGroup, PFNGLPUSHDEBUGGROUPKHRPROC)                                                                    \
    X(glPopDebugGroup, PFNGLPOPDEBUGGROUPKHRPROC)                                                                      \
    X(glPushGroupMarker, PFNGLPUSHGROUPMARKEREXTPROC)                                                                  \
    X(glPopGroupMarker, PFNGLPOPGROUPMARKEREXTPROC)                                                                    \
    X(glTexPageCommitment, PFNGLTEXPAGECOMMITMENTEXTPROC)                                                              \
    X(glBlendBarrier, PFNGLBLENDBARRIERKHRPROC)

struct GLEntryPointsGLES {
#define GLES_DECLARE_ENTRY(name, type) type name = nullptr;
    GLES_CORE_ENTRY_POINTS(GLES_DECLARE_ENTRY)
    GLES_EXTENSION_ENTRY_POINTS(GLES_DECLARE_ENTRY)
#undef GLES_DECLARE_ENTRY
};

// Looks a GL name up: the process's own symbols first, then the client API's lookup for names the
// process does not export (libglvnd exports no extension functions). Null when neither knows it.
void* LookupGLSymbol(const char* name);
// The lookup without a replacement.
void* LookupGLSymbolDefault(const char* name);
// Replaces the lookup (tests answer null for chosen names); null restores the default.
using GLSymbolLookup = void* (*)(const char* name);
void SetGLSymbolLookup(GLSymbolLookup lookup);
