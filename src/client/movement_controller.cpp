/*
 * Turns keys and mouse input into yaw and pitch, a move direction and a jump flag, and derives the
 * view matrices and clip planes from the angles and the fov setting. Each Tick reloads the
 * settings, turns by keys in proportion to the time since the last tick, wraps yaw and clamps
 * pitch. ControllerRotate adds mouse motion without clamping, so pitch is bounded only at the next
 * Tick. The old-style perspective replaces the pitch rotation with a vertical shear, in both the
 * view matrix and the clip planes.
 */
#include "client/movement_controller.h"

#include "common/math_utils.h"
#include "common/settings.h"
#include "system/system_event.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

constexpr float c_turn_speed = 1.75f; // rad/s, keys.
constexpr float c_old_style_max_pitch = 1.0210176f; // 58.5 degrees.
constexpr float c_z_near = 1.0f / 12.0f;
constexpr float c_z_far = 128.0f;
// One bob cycle lasts 2 / 3.5, about 0.57 s.
constexpr float c_bob_angular_speed = 10.995575f; // 3.5 pi rad/s.
constexpr float c_deg_to_rad = c_pi / 180.0f;
// Settings key codes outside 1..59 count as unbound.
constexpr int c_max_key_code = 59;

float Press(bool pressed)
{
	return pressed ? 1.0f : 0.0f;
}

} // namespace

Mat4 MakeViewAxisSwapMatrix()
{
	Mat4 m;
	m.MakeIdentity();
	// Zeroing m[5] and m[10] and setting m[6] and m[9] swaps the second and third axes of the
	// identity.
	m[5] = 0.0f;
	m[10] = 0.0f;
	m[6] = 1.0f;
	m[9] = 1.0f;
	return m;
}

MovementController::MovementController(Settings& settings, const Vec3& angles, float aspect)
	: settings_(settings), angles_(angles), aspect_(aspect)
	, start_time_(Time::CurrentTime()), last_tick_time_(start_time_)
{
	UpdateParams();
}

void MovementController::UpdateParams()
{
	float fov = settings_.GetOrSetFloat("cl_fov", 90.0f);
	// The negated test also catches NaN, which becomes 10. A value of 200 is clamped and stored
	// back as 150.
	if (!(fov >= 10.0f))
		fov = 10.0f;
	fov = std::min(fov, 150.0f);
	settings_.SetFloat("cl_fov", fov);
	fov_ = fov;
	old_style_perspective_ = settings_.GetOrSetBool("cl_old_style_perspective", false);
}

void MovementController::SetAngles(float yaw, float pitch)
{
	angles_.z = yaw;
	angles_.x = pitch;
}

void MovementController::SetSpeed(float speed)
{
	speed_ = speed;
}

void MovementController::SetAspect(float aspect)
{
	aspect_ = aspect;
}

bool MovementController::IsKeyPressed(const InputState& input, const char* setting_name) const
{
	const int code = settings_.GetInt(setting_name, 0);
	if (code < 1 || code > c_max_key_code)
		return false;
	return input.IsKeyPressed(static_cast<KeyCode>(code));
}

void MovementController::Tick(const InputState& input)
{
	UpdateParams();

	const Time now = Time::CurrentTime();
	const float dt = (now - last_tick_time_).ToSeconds();
	last_tick_time_ = now;

	// Turn-left raises yaw, and holding both keys cancels out. For example, 0.1 s with left held
	// adds 0.175 rad.
	angles_.z += c_turn_speed * dt *
		(Press(IsKeyPressed(input, "in_key_turn_left")) - Press(IsKeyPressed(input, "in_key_turn_right")));
	angles_.x += c_turn_speed * dt *
		(Press(IsKeyPressed(input, "in_key_look_up")) - Press(IsKeyPressed(input, "in_key_look_down")));

	// Wrapping once keeps yaw in 0..2π for any single step smaller than a full turn.
	if (angles_.z > c_two_pi)
		angles_.z -= c_two_pi;
	else if (angles_.z < 0.0f)
		angles_.z += c_two_pi;

	// Old-style pitch stops at 58.5 degrees; otherwise it can reach straight up or down.
	const float max_pitch = old_style_perspective_ ? c_old_style_max_pitch : c_pi * 0.5f;
	angles_.x = std::clamp(angles_.x, -max_pitch, max_pitch);

	jump_pressed_ = IsKeyPressed(input, "in_key_jump");
}

void MovementController::ControllerRotate(int delta_vertical, int delta_horizontal)
{
	float speed = settings_.GetOrSetFloat("cl_mouse_speed", 0.5f);
	if (!(speed > 0.0f))
		speed = 0.0f;
	speed = std::min(speed, 1.0f);
	settings_.SetFloat("cl_mouse_speed", speed);
	// k runs from 1 at speed 0 to 8 at speed 1; speed 0.5 gives about 2.83.
	const float k = std::exp(2.0794415f * speed); // 8^speed

	float g = float(delta_vertical), f = float(delta_horizontal);
	if (settings_.GetOrSetBool("cl_mouse_filter", true))
	{
		// The previous motion is stored even when filtering is off, so turning the filter on
		// averages with the last real delta. For example, 10 then 0 gives 5.
		g = (float(delta_vertical) + float(prev_delta_vertical_)) * 0.5f;
		f = (float(delta_horizontal) + float(prev_delta_horizontal_)) * 0.5f;
	}
	prev_delta_vertical_ = delta_vertical;
	prev_delta_horizontal_ = delta_horizontal;

	if (settings_.GetOrSetBool("cl_mouse_acceleration", true))
	{
		// Scales by sqrt(|d|)/4, capped at 2. A delta of 4 becomes 2, 16 stays 16, and 64 or more
		// is doubled.
		g *= std::min(std::sqrt(std::abs(g)) * 0.25f, 2.0f);
		f *= std::min(std::sqrt(std::abs(f)) * 0.25f, 2.0f);
	}

	// Dividing by 1024 against 2048 for yaw makes pitch turn twice as far per count.
	float pitch_delta = g * k / 1024.0f;
	if (settings_.GetOrSetBool("in_reverse_mouse", false))
		pitch_delta = -pitch_delta;
	angles_.x -= pitch_delta;
	angles_.z -= f * k / 2048.0f;
}

void MovementController::GetAcceleration(const InputState& input, float& out_direction, float& out_acceleration) const
{
	// x is strafe right and y is forward, both before the yaw rotation.
	Vec3 v(
		Press(IsKeyPressed(input, "in_key_right")) - Press(IsKeyPressed(input, "in_key_left")),
		Press(IsKeyPressed(input, "in_key_forward")) - Press(IsKeyPressed(input, "in_key_backward")),
		0.0f);
	Mat4 rotation;
	rotation.RotateZ(angles_.z);
	v = v * rotation;

	// No keys, or opposite keys, give zero acceleration. Otherwise the acceleration is always 1 in
	// the atan2 direction.
	if (v.x * v.x + v.y * v.y <= 0.001f)
	{
		out_direction = 0.0f;
		out_acceleration = 0.0f;
		return;
	}
	out_direction = std::atan2(v.y, v.x);
	out_acceleration = 1.0f;
}

float MovementController::GetEyeZShift() const
{
	const float t = (last_tick_time_ - start_time_).ToSeconds();
	// The amplitude grows with speed up to 5 and peaks at 1/16; speed 2.5 gives 1/32. Time is read
	// at the last tick, so the bob steps once per tick.
	return std::sin(t * c_bob_angular_speed) * std::min(1.0f, 0.2f * speed_) / 16.0f;
}

Mat4 MovementController::GetProjectionMatrix() const
{
	Mat4 perspective;
	perspective.PerspectiveProjection(aspect_, fov_ * c_deg_to_rad, c_z_near, c_z_far);
	return MakeViewAxisSwapMatrix() * perspective;
}

Mat4 MovementController::GetViewRotationAndProjectionMatrix() const
{
	Mat4 rotate_z, pitch;
	rotate_z.RotateZ(-angles_.z);
	if (old_style_perspective_)
	{
		pitch.MakeIdentity();
		// The shear entry tan(-pitch) stands in for the X rotation.
		pitch[6] = std::tan(-angles_.x);
	}
	else
		pitch.RotateX(-angles_.x);
	return rotate_z * pitch * GetProjectionMatrix();
}

void MovementController::GetViewClipPlanes(const Vec3& camera_position, ViewClipPlanes& out) const
{
	const float half_fov = fov_ * c_deg_to_rad * 0.5f;
	// The horizontal half angle comes from the vertical fov and the aspect. With 90 degrees and
	// aspect 4/3, atan(1.333) is about 53.1 degrees. Both half angles are widened by 5%.
	const float h = std::atan(std::tan(half_fov) * aspect_) * 1.05f;
	const float v = half_fov * 1.05f;

	Mat4 rotate_z;
	rotate_z.RotateZ(angles_.z);
	Mat4 m = rotate_z;
	if (!old_style_perspective_)
	{
		Mat4 rotate_x;
		rotate_x.RotateX(angles_.x);
		// Old style leaves pitch out of m and leans the vertical planes below instead.
		m = rotate_x * rotate_z;
	}

	const auto set_plane = [&](ViewClipPlane& plane, const Vec3& normal, float extra_distance)
	{
		plane.normal = normal;
		plane.distance = -Dot(normal, camera_position) + extra_distance;
	};

	// The near plane faces along the view and sits c_z_near ahead of the camera.
	set_plane(out[0], Vec3(0.0f, 1.0f, 0.0f) * m, -c_z_near);
	set_plane(out[1], Vec3(std::cos(h), std::sin(h), 0.0f) * m, 0.0f);
	set_plane(out[2], Vec3(-std::cos(h), std::sin(h), 0.0f) * m, 0.0f);

	if (old_style_perspective_)
	{
		// The shear moves the picture instead of tilting it: the vertical planes
		// lean by the pitch's tangent instead of turning with it.
		const float shear = std::tan(angles_.x) * std::cos(v);
		Vec3 lower(0.0f, std::sin(v) - shear, std::cos(v));
		Vec3 upper(0.0f, std::sin(v) + shear, -std::cos(v));
		lower.Normalize();
		upper.Normalize();
		set_plane(out[3], lower * rotate_z, 0.0f);
		set_plane(out[4], upper * rotate_z, 0.0f);
	}
	else
	{
		set_plane(out[3], Vec3(0.0f, std::sin(v), std::cos(v)) * m, 0.0f);
		set_plane(out[4], Vec3(0.0f, std::sin(v), -std::cos(v)) * m, 0.0f);
	}
}

} // namespace Varkhold
