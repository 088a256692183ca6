#include "client/cutscene_view.h"

#include "client/movement_controller.h"
#include "common/math_utils.h"

#include <cmath>

namespace Varkhold
{

namespace
{

constexpr float c_z_near = 0.25f;
constexpr float c_z_far = 128.0f;
constexpr float c_planes_widening = 1.05f; // both half angles, so that nothing at the edges is cut off
constexpr float c_scene_fov = c_pi * 0.5f;
constexpr float c_characters_fov = 0.9075712f; // 52 degrees
constexpr float c_characters_half_fov_tan = 0.4877326f; // tan(26 degrees)
constexpr float c_characters_shear = 0.19438031f; // tan(11 degrees): the characters' view looks down

struct Lens
{
	float fov;
	float horizontal_half_angle;
	float vertical_half_angle;
	float shear;
};

// Rotation, the vertical shear, the axis swap, the projection and the lift.
Mat4 MakeViewMatrix(const float yaw, const float aspect, const Lens& lens, const float lift)
{
	Mat4 rotate, shear, projection, shift;
	rotate.RotateZ(-yaw);
	shear.MakeIdentity();
	shear[6] = lens.shear;
	projection.PerspectiveProjection(aspect, lens.fov, c_z_near, c_z_far);
	shift.MakeIdentity();
	shift[13] = lift;
	return rotate * shear * MakeViewAxisSwapMatrix() * projection * shift;
}

// As the movement controller's old-style planes: the shear leans the lower and
// upper planes instead of turning them.
ViewClipPlanes MakeClipPlanes(const Vec3& eye, const float yaw, const Lens& lens)
{
	Mat4 rotate;
	rotate.RotateZ(yaw);
	const float h = lens.horizontal_half_angle, v = lens.vertical_half_angle;
	Vec3 lower(0.0f, std::sin(v) + lens.shear * std::cos(v), std::cos(v));
	Vec3 upper(0.0f, std::sin(v) - lens.shear * std::cos(v), -std::cos(v));
	lower.Normalize();
	upper.Normalize();

	const Vec3 normals[5]{
		Vec3(0.0f, 1.0f, 0.0f) * rotate,
		Vec3(std::cos(h), std::sin(h), 0.0f) * rotate,
		Vec3(-std::cos(h), std::sin(h), 0.0f) * rotate,
		lower * rotate,
		upper * rotate,
	};
	ViewClipPlanes planes;
	for (size_t i = 0; i < planes.size(); ++i)
		planes[i] = ViewClipPlane{normals[i], -Dot(normals[i], eye)};
	planes[0].distance -= c_z_near;
	return planes;
}

CutsceneView MakeView(const Vec3& eye, const float yaw, const float aspect, const Lens& lens, const float lift)
{
	return CutsceneView{MakeViewMatrix(yaw, aspect, lens, lift), MakeClipPlanes(eye, yaw, lens)};
}

} // namespace

CutsceneView MakeCutsceneSceneView(const Vec3& eye, const float yaw, const float aspect, const float lift)
{
	const float half_fov = c_scene_fov * 0.5f;
	const Lens lens{c_scene_fov, std::atan(std::tan(half_fov) * aspect) * c_planes_widening, half_fov * c_planes_widening, 0.0f};
	return MakeView(eye, yaw, aspect, lens, lift);
}

CutsceneView MakeCutsceneCharactersView(const Vec3& eye, const float yaw, const float aspect, const float lift)
{
	const Lens lens{
		c_characters_fov,
		std::atan(aspect * c_characters_half_fov_tan) * c_planes_widening,
		c_characters_fov * 0.5f * c_planes_widening,
		c_characters_shear};
	return MakeView(eye, yaw, aspect, lens, lift);
}

} // namespace Varkhold
