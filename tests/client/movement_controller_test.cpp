/*
 * Tests MovementController, which turns held keys and mouse motion into yaw, pitch, a move
 * direction and head bob, and which builds the view clip planes and the view matrix. Key bindings
 * come from Settings, and the controller reads them back on each query. Time comes from a scoped
 * test clock, so the time covered by a Tick is the amount the clock was advanced since the
 * previous Tick. Several settings are clamped, and the clamped value is written back into
 * Settings.
 */
#include "client/movement_controller.h"
#include "common/math_utils.h"
#include "common/settings.h"
#include "test_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Varkhold
{

namespace
{

using ClientTests::ScopedTestClock;

class MovementControllerTest : public testing::Test
{
protected:
	// Binds every control to a distinct key, so Keys() can press exactly the controls a case
	// names.
	MovementControllerTest()
	{
		settings.SetInt("in_key_forward", int(KeyCode::W));
		settings.SetInt("in_key_backward", int(KeyCode::S));
		settings.SetInt("in_key_left", int(KeyCode::A));
		settings.SetInt("in_key_right", int(KeyCode::D));
		settings.SetInt("in_key_turn_left", int(KeyCode::Left));
		settings.SetInt("in_key_turn_right", int(KeyCode::Right));
		settings.SetInt("in_key_look_up", int(KeyCode::Up));
		settings.SetInt("in_key_look_down", int(KeyCode::Down));
		settings.SetInt("in_key_jump", int(KeyCode::Space));
	}

	static InputState Keys(std::initializer_list<KeyCode> keys)
	{
		InputState state;
		for (const KeyCode key : keys)
			state.keyboard.set(size_t(key));
		return state;
	}

	// Ticks once now and once after the given time with the keys held.
	void Hold(MovementController& controller, std::initializer_list<KeyCode> keys, double seconds)
	{
		// The first Tick with no keys only sets the time base, so the held keys act over exactly
		// the advanced time.
		controller.Tick(InputState());
		clock.Advance(seconds);
		controller.Tick(Keys(keys));
	}

	ScopedTestClock clock;
	Settings settings{"test.cfg"};
};

TEST_F(MovementControllerTest, TurnKeysTurnAtFixedSpeed)
{
	MovementController controller(settings, Vec3(0.0f, 0.0f, 1.0f), 1.0f);
	Hold(controller, {KeyCode::Left}, 1.0);
	EXPECT_NEAR(controller.GetYaw(), 2.75f, 1e-4f);

	Hold(controller, {KeyCode::Left, KeyCode::Right}, 1.0);
	EXPECT_NEAR(controller.GetYaw(), 2.75f, 1e-4f);

	Hold(controller, {KeyCode::Up}, 0.5);
	EXPECT_NEAR(controller.GetPitch(), 0.875f, 1e-4f);
}

// A single Tick brings a yaw just past 2π, or just below 0, back into range by one turn.
TEST_F(MovementControllerTest, YawWrapsOncePerTick)
{
	MovementController controller(settings, Vec3(), 1.0f);
	controller.SetAngles(6.3f, 0.0f);
	controller.Tick(InputState());
	EXPECT_NEAR(controller.GetYaw(), 6.3f - c_two_pi, 1e-5f);

	controller.SetAngles(-0.5f, 0.0f);
	controller.Tick(InputState());
	EXPECT_NEAR(controller.GetYaw(), c_two_pi - 0.5f, 1e-5f);
}

// Holding for 5 s or 10 s at 1.75 rad/s turns far past either limit, so the pitch must stop
// exactly at ±π/2, or at ±1.0210176 in the old perspective style.
TEST_F(MovementControllerTest, PitchLimitsDependOnPerspectiveStyle)
{
	for (const auto& [old_style, limit] : {std::pair{false, c_pi / 2}, std::pair{true, 1.0210176f}})
	{
		settings.SetBool("cl_old_style_perspective", old_style);
		MovementController controller(settings, Vec3(), 1.0f);
		Hold(controller, {KeyCode::Up}, 5.0);
		EXPECT_FLOAT_EQ(controller.GetPitch(), limit);
		Hold(controller, {KeyCode::Down}, 10.0);
		EXPECT_FLOAT_EQ(controller.GetPitch(), -limit);
	}
}

// The field of view is clamped to [10, 150] and the clamped value is stored back into the
// settings.
TEST_F(MovementControllerTest, FovIsClampedAndStoredBack)
{
	for (const auto& [text, expected] : {std::pair{"200", 150.0f}, std::pair{"5", 10.0f}, std::pair{"75", 75.0f}})
	{
		settings.SetString("cl_fov", text);
		MovementController controller(settings, Vec3(), 1.0f);
		EXPECT_FLOAT_EQ(settings.GetFloat("cl_fov", 0.0f), expected) << text;
	}
}

// The direction is a horizontal angle: yaw 0 with forward points along +y (π/2), and the yaw is
// added to it. Opposite keys, or no keys, give acceleration 0 and direction 0.
TEST_F(MovementControllerTest, MoveDirectionFollowsKeysAndYaw)
{
	struct Case
	{
		float yaw;
		std::initializer_list<KeyCode> keys;
		float direction;
		float acceleration;
	};
	const Case cases[]{
		{0.0f, {KeyCode::W, KeyCode::D}, c_pi / 4, 1.0f},
		{0.0f, {KeyCode::W}, c_pi / 2, 1.0f},
		{c_pi / 4, {KeyCode::W}, 3.0f * c_pi / 4, 1.0f},
		{0.0f, {KeyCode::W, KeyCode::S}, 0.0f, 0.0f},
		{0.0f, {}, 0.0f, 0.0f},
	};
	for (const Case& c : cases)
	{
		MovementController controller(settings, Vec3(0.0f, 0.0f, c.yaw), 1.0f);
		float direction = -1.0f, acceleration = -1.0f;
		controller.GetAcceleration(Keys(c.keys), direction, acceleration);
		EXPECT_NEAR(direction, c.direction, 1e-5f);
		EXPECT_EQ(acceleration, c.acceleration);
	}
}

// Binding 0 and binding 60 must never count as pressed, even with every keyboard bit set.
TEST_F(MovementControllerTest, UnboundOrInvalidKeysAreNeverPressed)
{
	settings.SetInt("in_key_forward", 0);
	settings.SetInt("in_key_right", 60);
	MovementController controller(settings, Vec3(), 1.0f);
	InputState all;
	all.keyboard.set();
	float direction = 0.0f, acceleration = 0.0f;
	controller.GetAcceleration(all, direction, acceleration);
	// Only backward and left remain: a diagonal to the back left.
	EXPECT_NEAR(direction, -3.0f * c_pi / 4, 1e-5f);
}

// The factors fit 8 to the power of the mouse speed: 8^0.5 ≈ 2.828427. Motion along yaw is divided
// by 2048 and motion along pitch by 1024. With in_reverse_mouse set, the same motion turns pitch
// the other way, back to 0.
TEST_F(MovementControllerTest, MouseMotionScaling)
{
	settings.SetFloat("cl_mouse_speed", 0.5f);
	settings.SetBool("cl_mouse_filter", false);
	settings.SetBool("cl_mouse_acceleration", false);
	MovementController controller(settings, Vec3(), 1.0f);
	controller.ControllerRotate(0, 100);
	EXPECT_NEAR(controller.GetYaw(), -100.0f * 2.828427f / 2048.0f, 1e-5f);

	controller.ControllerRotate(10, 0);
	EXPECT_NEAR(controller.GetPitch(), -10.0f * 2.828427f / 1024.0f, 1e-5f);

	settings.SetBool("in_reverse_mouse", true);
	controller.ControllerRotate(10, 0);
	EXPECT_NEAR(controller.GetPitch(), 0.0f, 1e-5f);
}

// A mouse speed of 3 is clamped to 1 and stored back. The filter averages the motion with the
// previous sample, which is 0 here.
TEST_F(MovementControllerTest, MouseFilterAveragesAndSpeedIsClamped)
{
	settings.SetFloat("cl_mouse_speed", 3.0f);
	settings.SetBool("cl_mouse_acceleration", false);
	MovementController controller(settings, Vec3(), 1.0f);
	controller.ControllerRotate(0, 64);
	EXPECT_FLOAT_EQ(settings.GetFloat("cl_mouse_speed", 0.0f), 1.0f);
	// (64 + 0) / 2 at speed 1 (factor 8).
	EXPECT_NEAR(controller.GetYaw(), -32.0f * 8.0f / 2048.0f, 1e-5f);
}

// At speed 0 the factor is 1. The 4 and 10 in the comments fit the square roots of the motions,
// and the multiplier is capped at 2.
TEST_F(MovementControllerTest, MouseAccelerationGrowsWithMotion)
{
	settings.SetFloat("cl_mouse_speed", 0.0f);
	settings.SetBool("cl_mouse_filter", false);
	MovementController controller(settings, Vec3(), 1.0f);
	controller.ControllerRotate(0, 16); // 16 * min(4 / 4, 2)
	EXPECT_NEAR(controller.GetYaw(), -16.0f / 2048.0f, 1e-6f);
	controller.SetAngles(0.0f, 0.0f);
	controller.ControllerRotate(0, 100); // 100 * min(10 / 4, 2)
	EXPECT_NEAR(controller.GetYaw(), -200.0f / 2048.0f, 1e-6f);
}

// The expected amplitudes fit min(speed / 5, 1) / 16: speed 10 reaches the cap and speed 2 gives
// 0.4 / 16.
TEST_F(MovementControllerTest, BobAmplitudeFollowsSpeed)
{
	for (const auto& [speed, amplitude] : {std::pair{10.0f, 1.0f / 16.0f}, std::pair{2.0f, 0.4f / 16.0f}})
	{
		MovementController controller(settings, Vec3(), 1.0f);
		controller.SetSpeed(speed);
		// A quarter period of 3.5 pi rad/s: the sine is at its top.
		clock.Advance(0.5 / 3.5);
		controller.Tick(InputState());
		EXPECT_NEAR(controller.GetEyeZShift(), amplitude, 1e-4f);
	}
}

TEST_F(MovementControllerTest, ClipPlanes)
{
	for (const bool old_style : {false, true})
	{
		settings.SetBool("cl_old_style_perspective", old_style);
		for (const float pitch : {0.0f, 0.5f, -0.5f})
		{
			// Aspect ratio 4:3, so the side planes are checked against a non-square view.
			MovementController controller(settings, Vec3(), 4.0f / 3.0f);
			const float yaw = 1.0f;
			controller.SetAngles(yaw, pitch);
			const Vec3 camera(10.0f, 20.0f, 1.0f);
			const Vec3 forward(-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch));
			ViewClipPlanes planes;
			controller.GetViewClipPlanes(camera, planes);

			EXPECT_TRUE(IsPointInsideView(planes, camera + forward * 5.0f)) << old_style << pitch;
			// The near plane faces the look direction (horizontally in the old style).
			const Vec3 near_normal = planes[0].normal;
			// The near plane lies 1/12 along planes[0].normal: a point 0.001 beyond it is inside,
			// a point 0.001 short of it is outside.
			EXPECT_TRUE(IsPointInsideView(planes, camera + near_normal * (1.0f / 12.0f + 0.001f)));
			EXPECT_FALSE(IsPointInsideView(planes, camera + near_normal * (1.0f / 12.0f - 0.001f)));
			EXPECT_FALSE(IsPointInsideView(planes, camera - forward * 5.0f));
			// Far to the left, right, above and below of the look direction.
			const Vec3 left(-std::cos(yaw), -std::sin(yaw), 0.0f);
			EXPECT_FALSE(IsPointInsideView(planes, camera + forward + left * 10.0f));
			EXPECT_FALSE(IsPointInsideView(planes, camera + forward - left * 10.0f));
			EXPECT_FALSE(IsPointInsideView(planes, camera + forward + Vec3(0.0f, 0.0f, 10.0f)));
			EXPECT_FALSE(IsPointInsideView(planes, camera + forward - Vec3(0.0f, 0.0f, 10.0f)));
		}
	}
}

TEST_F(MovementControllerTest, ViewMatrixPutsForwardOnScreenCentre)
{
	MovementController controller(settings, Vec3(), 1.0f);
	controller.SetAngles(0.7f, 0.3f);
	const Mat4 m = controller.GetViewRotationAndProjectionMatrix();
	const Vec3 forward(-std::sin(0.7f) * std::cos(0.3f), std::cos(0.7f) * std::cos(0.3f), std::sin(0.3f));
	// The point is multiplied as a row vector, so the clip w comes from the matrix's fourth
	// column, m[3], m[7], m[11] and m[15]. A positive w means the point is in front of the camera.
	const Vec3 p = forward * 10.0f * m;
	const float w = (forward * 10.0f).x * m[3] + (forward * 10.0f).y * m[7] + (forward * 10.0f).z * m[11] + m[15];
	EXPECT_GT(w, 0.0f);
	EXPECT_NEAR(p.x / w, 0.0f, 1e-4f);
	EXPECT_NEAR(p.y / w, 0.0f, 1e-4f);
}

} // namespace

} // namespace Varkhold
