#pragma once

#include "client/view_clip_planes.h"
#include "common/mat.h"
#include "common/vec.h"

namespace Varkhold
{

// One of the cutscene's two views: the scene through a 90 degrees lens, and the
// characters through a narrower one that looks down a little.
struct CutsceneView
{
	Mat4 view_matrix; // without the camera's translation
	ViewClipPlanes clip_planes;
};

// yaw: the view's angle about z (0 looks along +y); aspect: width / height;
// lift: how far up the picture moves, in clip space units.
CutsceneView MakeCutsceneSceneView(const Vec3& eye, float yaw, float aspect, float lift);
CutsceneView MakeCutsceneCharactersView(const Vec3& eye, float yaw, float aspect, float lift);

} // namespace Varkhold
