#pragma once

#include "client/view_clip_planes.h"
#include "common/mat.h"
#include "common/time.h"
#include "common/vec.h"
#include "system/system_event.h"

namespace Varkhold
{

class Settings;

// Turns keys and mouse into view angles, a move direction and jump, and
// builds the view matrices and clip planes from the angles and settings.
class MovementController
{
public:
	// angles: x pitch, y roll (unused), z yaw. Yaw 0 looks along +y.
	MovementController(Settings& settings, const Vec3& angles, float aspect);

	void UpdateParams();

	void SetAngles(float yaw, float pitch);
	void SetSpeed(float speed);
	void SetAspect(float aspect);

	float GetPitch() const { return angles_.x; }
	float GetYaw() const { return angles_.z; }
	bool JumpPressed() const { return jump_pressed_; }

	void Tick(const InputState& input);
	// The client passes a mouse motion's dy first, dx second.
	void ControllerRotate(int delta_vertical, int delta_horizontal);

	void GetAcceleration(const InputState& input, float& out_direction, float& out_acceleration) const;

	// The view bob.
	float GetEyeZShift() const;

	Mat4 GetProjectionMatrix() const;
	// Without the camera translation: drawers put it in front.
	Mat4 GetViewRotationAndProjectionMatrix() const;
	void GetViewClipPlanes(const Vec3& camera_position, ViewClipPlanes& out) const;

private:
	bool IsKeyPressed(const InputState& input, const char* setting_name) const;

	Settings& settings_;
	Vec3 angles_;
	float aspect_;
	float fov_ = 90.0f; // Vertical, degrees.
	bool old_style_perspective_ = false;
	float speed_ = 0.0f;
	bool jump_pressed_ = false;
	Time start_time_;
	Time last_tick_time_;
	int prev_delta_vertical_ = 0;
	int prev_delta_horizontal_ = 0;
};

// The y/z swap that makes the world's forward axis the depth axis.
Mat4 MakeViewAxisSwapMatrix();

} // namespace Varkhold
