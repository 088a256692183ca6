#pragma once

// The entry points beyond OpenGL 1.1, in the order they are fetched.
// X(pointer type, name, optional): the optional ones are fetched but never called,
// so a context without them is still usable.
#define VARKHOLD_GL_FUNCTION_LIST(X) \
	X(PFNGLCREATESHADERPROC, glCreateShader, false) \
	X(PFNGLDELETESHADERPROC, glDeleteShader, false) \
	X(PFNGLSHADERSOURCEPROC, glShaderSource, false) \
	X(PFNGLCOMPILESHADERPROC, glCompileShader, false) \
	X(PFNGLRELEASESHADERCOMPILERPROC, glReleaseShaderCompiler, true) \
	X(PFNGLSHADERBINARYPROC, glShaderBinary, true) \
	X(PFNGLGETSHADERIVPROC, glGetShaderiv, false) \
	X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog, false) \
	X(PFNGLCREATEPROGRAMPROC, glCreateProgram, false) \
	X(PFNGLDELETEPROGRAMPROC, glDeleteProgram, false) \
	X(PFNGLDETACHSHADERPROC, glDetachShader, true) \
	X(PFNGLATTACHSHADERPROC, glAttachShader, false) \
	X(PFNGLLINKPROGRAMPROC, glLinkProgram, false) \
	X(PFNGLUSEPROGRAMPROC, glUseProgram, false) \
	X(PFNGLGETPROGRAMIVPROC, glGetProgramiv, false) \
	X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog, false) \
	X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation, true) \
	X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer, false) \
	X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer, false) \
	X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray, false) \
	X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray, true) \
	X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation, false) \
	X(PFNGLGENBUFFERSPROC, glGenBuffers, false) \
	X(PFNGLBINDBUFFERPROC, glBindBuffer, false) \
	X(PFNGLBUFFERDATAPROC, glBufferData, false) \
	X(PFNGLBUFFERSUBDATAPROC, glBufferSubData, false) \
	X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays, false) \
	X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray, false) \
	X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays, false) \
	X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers, false) \
	X(PFNGLMULTIDRAWELEMENTSPROC, glMultiDrawElements, true) \
	X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex, false) \
	X(PFNGLMULTIDRAWELEMENTSBASEVERTEXPROC, glMultiDrawElementsBaseVertex, true) \
	X(PFNGLMULTIDRAWARRAYSPROC, glMultiDrawArrays, true) \
	X(PFNGLTEXBUFFERPROC, glTexBuffer, false) \
	X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation, false) \
	X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform, false) \
	X(PFNGLUNIFORM1IPROC, glUniform1i, false) \
	X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv, false) \
	X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv, false) \
	X(PFNGLUNIFORM2FPROC, glUniform2f, false) \
	X(PFNGLUNIFORM3FPROC, glUniform3f, false) \
	X(PFNGLUNIFORM4FPROC, glUniform4f, false) \
	X(PFNGLUNIFORM1FPROC, glUniform1f, false) \
	X(PFNGLDRAWBUFFERSPROC, glDrawBuffers, false) \
	X(PFNGLACTIVETEXTUREPROC, glActiveTexture, false) \
	X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap, false) \
	X(PFNGLTEXIMAGE3DPROC, glTexImage3D, false) \
	X(PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D, false) \
	X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers, false) \
	X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers, false) \
	X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer, false) \
	X(PFNGLFRAMEBUFFERTEXTUREPROC, glFramebufferTexture, false) \
	X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D, true) \
	X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer, true) \
	X(PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation, true) \
	X(PFNGLMINSAMPLESHADINGPROC, glMinSampleShading, true) \
	X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced, true) \
	X(PFNGLBLENDEQUATIONPROC, glBlendEquation, false) \
	X(PFNGLDEBUGMESSAGECALLBACKPROC, glDebugMessageCallback, true)

// The OpenGL 1.1 functions the program uses, linked from the system's library.
#define VARKHOLD_GL_BASE_FUNCTION_LIST(X) \
	X(glBindTexture) \
	X(glBlendFunc) \
	X(glClear) \
	X(glClearColor) \
	X(glClearDepth) \
	X(glCullFace) \
	X(glDeleteTextures) \
	X(glDepthFunc) \
	X(glDepthMask) \
	X(glDepthRange) \
	X(glDisable) \
	X(glDrawArrays) \
	X(glDrawElements) \
	X(glEnable) \
	X(glGenTextures) \
	X(glGetIntegerv) \
	X(glGetString) \
	X(glLineWidth) \
	X(glScissor) \
	X(glTexImage1D) \
	X(glTexImage2D) \
	X(glTexParameteri) \
	X(glTexSubImage1D) \
	X(glTexSubImage2D) \
	X(glViewport) \
	X(glBegin) \
	X(glTexCoord2f) \
	X(glVertex2f) \
	X(glEnd)
