// The headers the application and the build sheet include stay free of GL
// (the renderer's own headers are for GL code only): the build stops here
// when one of them starts to pull <epoxy/gl.h> in.

#include "Platform/Render/EglHeadlessContext.h"
#include "Platform/Render/FrameGather.h"
#include "Platform/Render/GeometryBounds.h"
#include "Platform/Render/OrbitCameraControl.h"
#include "Platform/Render/PictureChange.h"
#include "Platform/Render/SceneView.h"

#ifdef EPOXY_GL_H
#error "a public Platform/Render header includes <epoxy/gl.h>"
#endif
