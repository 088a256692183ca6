/*
 * Builds the sample object, weapon, switch, creature and cutscene-character models out of boxes,
 * with their textures, animation frames, gibs and sounds. Meshes come from AddBox calls, each
 * tagged with a Part, and are turned into bytes by the encoders in model_files.h. Creature frames
 * come from Animate, which samples a Pose function over normalised time. PoseFrame then moves each
 * vertex according to its part. MakeGib cuts a single part out of a creature mesh as a separate
 * gib mesh with tumbling and resting frames.
 */
#include "sample_data/object_models.h"

#include "sample_data/sound_files.h"

#include <algorithm>
#include <cmath>

namespace Varkhold::SampleData
{

namespace
{

constexpr float c_units = 2048.0f; // model units per map cell
constexpr float c_pi = 3.14159265f;

// Converts map cells to model units, rounding to the nearest unit and clamping to ±32767 so the
// int16_t cast cannot wrap; for example 0.12 cells is 245.76 units, which becomes 246.
int16_t Unit(float cells)
{
	return int16_t(std::clamp(std::lround(cells * c_units), -32767l, 32767l));
}

// Integer hash of the pixel position and seed, returning its top byte, so the same inputs always
// give the same speckle value.
uint8_t Speckle(int x, int y, unsigned seed)
{
	uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ seed * 97u;
	h ^= h >> 15;
	h *= 2246822519u;
	return uint8_t(h >> 24);
}

// Moving-part tags that are passed to AddBox as its part and read back from vertex_parts by
// PoseFrame and MakeGib.
enum Part : uint8_t
{
	c_body,
	c_arm_a,
	c_arm_b,
	c_head,
	c_leg_left,
	c_leg_right,
};

// Fields are filled positionally by the brace-initialised lambdas below, so their order matters:
// Pose{a, b, c} sets bob, arm_a and arm_b. bob is in map cells and the rest are angles.
struct Pose
{
	float bob = 0.0f;
	float arm_a = 0.0f; // swing forward, radians
	float arm_b = 0.0f;
	float legs = 0.0f;
	float head_turn = 0.0f;
	float fall = 0.0f; // falling backwards about the feet
};

// Despite the name, it turns the point within the x-z plane about (pivot_x, pivot_z); with z up,
// this swings limbs forward and back.
void RotateY(float& x, float& z, float pivot_x, float pivot_z, float angle)
{
	const float dx = x - pivot_x, dz = z - pivot_z;
	const float c = std::cos(angle), s = std::sin(angle);
	x = pivot_x + dx * c - dz * s;
	z = pivot_z + dx * s + dz * c;
}

void RotateZ(float& x, float& y, float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	// The new x is held aside because y must still be computed from the old x.
	const float nx = x * c - y * s;
	y = x * s + y * c;
	x = nx;
}

// Expects vertex_parts to have an entry for every vertex. Coordinates are converted to cells,
// turned per part, then converted back through Unit.
Frame PoseFrame(const Mesh& mesh, const Pose& pose, float size)
{
	// The shoulder pivot lies just above the arm boxes (0.9-1.5) and the hip pivot at the top of
	// the legs (0.85), both scaled by size.
	const float shoulder = 1.45f * size, hip = 0.85f * size;
	Frame frame;
	for (size_t i = 0; i < mesh.vertices.size(); ++i)
	{
		float x = mesh.vertices[i].x / c_units, y = mesh.vertices[i].y / c_units, z = mesh.vertices[i].z / c_units;
		switch (mesh.vertex_parts[i])
		{
		case c_arm_a: RotateY(x, z, 0.0f, shoulder, pose.arm_a); break;
		case c_arm_b: RotateY(x, z, 0.0f, shoulder, pose.arm_b); break;
		case c_head: RotateZ(x, y, pose.head_turn); break;
		case c_leg_left: RotateY(x, z, 0.0f, hip, pose.legs); break;
		case c_leg_right: RotateY(x, z, 0.0f, hip, -pose.legs); break;
		default: break;
		}
		z += pose.bob;
		// The whole body falls about the feet at the origin, after the limbs have moved, so limbs
		// keep their pose while falling.
		RotateY(x, z, 0.0f, 0.0f, pose.fall);
		// Raises the fallen body slightly; for example, fall -1.5 lifts it by sin(1.5) × 0.2 ≈ 0.2
		// × size cells.
		z += std::sin(std::fabs(pose.fall)) * 0.2f * size;
		frame.push_back(MeshVertex{Unit(x), Unit(y), Unit(z)});
	}
	return frame;
}

// t runs from 0 to (count-1)/count and never reaches 1, so a looping Wave pose does not repeat its
// first frame; with count 4, t is 0, 0.25, 0.5 and 0.75.
template <typename PoseAt>
std::vector<Frame> Animate(const Mesh& mesh, int count, float size, PoseAt pose_at)
{
	std::vector<Frame> frames;
	for (int f = 0; f < count; ++f)
		frames.push_back(PoseFrame(mesh, pose_at(float(f) / float(count)), size));
	return frames;
}

float Wave(float t)
{
	return std::sin(t * 2.0f * c_pi);
}

// Dimensions are in cells for a size-1 creature standing on z = 0, with the top of the head at
// 1.85 × size.
Mesh MakeCreatureMesh(float size)
{
	// Texture bands: body rows 0-31, head 32-47, limbs 48-63.
	const TexRect body{0, 0, 64, 32}, head{0, 32, 64, 48}, limbs{0, 48, 64, 64};
	auto v = [size](float x, float y, float z) { return MeshVertex{Unit(x * size), Unit(y * size), Unit(z * size)}; };
	Mesh mesh;
	// The last two arguments give each box's body-group bits and its part.
	AddBox(mesh, v(-0.12f, -0.17f, 0.85f), v(0.12f, 0.17f, 1.55f), body, 64, c_body);
	AddBox(mesh, v(-0.09f, -0.09f, 1.55f), v(0.09f, 0.09f, 1.85f), head, 16, c_head);
	AddBox(mesh, v(-0.06f, 0.17f, 0.9f), v(0.06f, 0.27f, 1.5f), limbs, 1, c_arm_a);
	AddBox(mesh, v(-0.06f, -0.27f, 0.9f), v(0.06f, -0.17f, 1.5f), limbs, 4, c_arm_b);
	AddBox(mesh, v(-0.06f, 0.02f, 0.0f), v(0.06f, 0.14f, 0.85f), limbs, 64, c_leg_left);
	AddBox(mesh, v(-0.06f, -0.14f, 0.0f), v(0.06f, -0.02f, 0.85f), limbs, 64, c_leg_right);
	return mesh;
}

// The part's own boxes as a separate mesh centred on its middle.
MonsterGib MakeGib(const Mesh& creature, Part part)
{
	MonsterGib gib;
	// Maps creature vertex indices to gib indices; -1 marks vertices that belong to other parts.
	std::vector<int> remap(creature.vertices.size(), -1);
	float cx = 0, cy = 0, cz = 0;
	int count = 0;
	for (size_t i = 0; i < creature.vertices.size(); ++i)
	{
		if (creature.vertex_parts[i] != part)
			continue;
		remap[i] = int(gib.mesh.vertices.size());
		gib.mesh.vertices.push_back(creature.vertices[i]);
		gib.mesh.vertex_parts.push_back(0);
		cx += creature.vertices[i].x;
		cy += creature.vertices[i].y;
		cz += creature.vertices[i].z;
		++count;
	}
	for (MeshVertex& vertex : gib.mesh.vertices)
	{
		// Subtracts the truncated average position so the gib's vertices are centred on the
		// origin.
		vertex.x = int16_t(vertex.x - int(cx / float(count)));
		vertex.y = int16_t(vertex.y - int(cy / float(count)));
		vertex.z = int16_t(vertex.z - int(cz / float(count)));
	}
	for (const MeshPolygon& polygon : creature.polygons)
	{
		// A polygon is kept when its first corner belongs to the part; any other corner outside
		// the part is mapped to gib vertex 0.
		if (remap[polygon.corners[0].vertex] < 0)
			continue;
		MeshPolygon copy = polygon;
		for (MeshCorner& corner : copy.corners)
			corner.vertex = uint16_t(std::max(0, remap[corner.vertex]));
		copy.group = 64;
		gib.mesh.polygons.push_back(copy);
	}
	// Six flying frames turn the gib in the x-z plane by 60° steps, through one full tumble; the
	// results are truncated to whole units.
	for (int f = 0; f < 6; ++f)
	{
		Frame frame = gib.mesh.vertices;
		for (MeshVertex& vertex : frame)
		{
			float x = vertex.x, z = vertex.z;
			RotateY(x, z, 0, 0, float(f) * c_pi / 3.0f);
			vertex.x = int16_t(x);
			vertex.z = int16_t(z);
		}
		gib.flying.push_back(frame);
	}
	Frame resting = gib.mesh.vertices;
	for (MeshVertex& vertex : resting)
	{
		float x = vertex.x, z = vertex.z;
		RotateY(x, z, 0, 0, c_pi / 2.0f);
		vertex.x = int16_t(x);
		// The resting frame lies turned a quarter turn and is raised by 150 units, about 0.07
		// cells.
		vertex.z = int16_t(z + 150);
	}
	gib.resting.push_back(resting);
	return gib;
}

} // namespace

Image MakeModelTexture(int height, std::vector<uint8_t> ramps, unsigned seed)
{
	Image texture(64, height, 0);
	// Each ramp gets an equal band of rows, at least one row tall. Leftover rows use the last
	// ramp; with height 64 and 3 ramps, band is 21 and row 63 gives index 3, which is clamped to
	// 2.
	const int band = std::max(1, height / int(ramps.size()));
	for (int y = 0; y < height; ++y)
	{
		const uint8_t ramp = ramps[size_t(std::min(int(ramps.size()) - 1, y / band))];
		for (int x = 0; x < 64; ++x)
		{
			// The base shade of 7-10 varies by speckle. The top row of each band and the side
			// columns become seams at shade 4. A diagonal stripe, one column in 16 and shifted
			// every 8 rows, adds 3. The cap at 15 keeps the index inside its 16-entry ramp.
			int shade = 7 + int(Speckle(x, y, seed) % 4);
			if (y % band == 0 || x == 0 || x == 63)
				shade = 4;
			if ((x + y / 8) % 16 == 0)
				shade += 3;
			texture.Set(x, y, uint8_t(ramp + std::min(shade, 15)));
		}
	}
	return texture;
}

std::vector<Frame> SpinFrames(const Mesh& mesh, int frame_count, float bob)
{
	std::vector<Frame> frames;
	for (int f = 0; f < frame_count; ++f)
	{
		// One full turn about the vertical z axis over frame_count frames.
		const float angle = 2.0f * c_pi * float(f) / float(frame_count);
		Frame frame;
		for (const MeshVertex& vertex : mesh.vertices)
		{
			float x = vertex.x, y = vertex.y;
			RotateZ(x, y, angle);
			// The bob lifts z between 0 and bob × 2048 units; with bob 0.03, the peak is about 61
			// units, reached a quarter of the way through the turn.
			const float z = vertex.z + bob * c_units * 0.5f * (1.0f + Wave(float(f) / float(frame_count)));
			frame.push_back(MeshVertex{int16_t(std::lround(x)), int16_t(std::lround(y)), int16_t(std::lround(z))});
		}
		frames.push_back(frame);
	}
	return frames;
}

Frame RestFrame(const Mesh& mesh)
{
	return mesh.vertices;
}

// A single c_body box at group 64, with the whole 64 × 64 texture on every face.
Mesh MakeBlock(float half_x, float half_y, float height, float base)
{
	Mesh mesh;
	AddBox(mesh, MeshVertex{Unit(-half_x), Unit(-half_y), Unit(base)}, MeshVertex{Unit(half_x), Unit(half_y), Unit(base + height)},
		TexRect{0, 0, 64, 64}, 64, c_body);
	return mesh;
}

ModelFiles MakeBoxModel(float half_x, float half_y, float height, float base, std::vector<uint8_t> ramps, unsigned seed, int spin_frames)
{
	const Mesh mesh = MakeBlock(half_x, half_y, height, base);
	ModelFiles files;
	files.model = EncodeModel(mesh, MakeModelTexture(64, std::move(ramps), seed));
	// With zero or negative spin_frames the animation bytes stay empty.
	if (spin_frames > 0)
		files.animation = EncodeAnimation(SpinFrames(mesh, spin_frames, 0.03f));
	return files;
}

WeaponFiles MakeWeaponModel(int number)
{
	// In view space: x to the right, y forward, z up; the grip sits low and right.
	Mesh mesh;
	// Higher weapon numbers get longer barrels: number 0 gives 0.25 cells and number 5 gives 0.45.
	const float length = 0.25f + 0.04f * float(number);
	AddBox(mesh, MeshVertex{Unit(0.02f), Unit(0.1f), Unit(-0.16f)}, MeshVertex{Unit(0.08f), Unit(0.1f + length), Unit(-0.1f)},
		TexRect{0, 0, 64, 32}, 64, c_body);
	AddBox(mesh, MeshVertex{Unit(0.035f), Unit(0.1f), Unit(-0.26f)}, MeshVertex{Unit(0.065f), Unit(0.16f), Unit(-0.16f)},
		TexRect{0, 32, 64, 64}, 64, c_body);
	const uint8_t ramps[8] = {16, 0, 208, 128, 32, 96, 64, 192};
	WeaponFiles files;
	// number & 7 picks one of eight ramps for the barrel band; the grip band always uses ramp 16.
	files.model = EncodeModel(mesh, MakeModelTexture(64, {ramps[number & 7], 16}, unsigned(100 + number)));
	std::vector<Frame> rest, shoot;
	// The rest animation bobs the whole weapon by up to ±12 units over 8 frames.
	for (int f = 0; f < 8; ++f)
	{
		Frame frame = mesh.vertices;
		for (MeshVertex& vertex : frame)
			vertex.z = int16_t(vertex.z + std::lround(12.0f * Wave(float(f) / 8.0f)));
		rest.push_back(frame);
	}
	for (int f = 0; f < 6; ++f)
	{
		Frame frame = mesh.vertices;
		// The kick is 0 at frame 0 and peaks at 1 at frame 3, pulling the weapon back 80 units and
		// up 30.
		const float kick = std::sin(float(f) / 6.0f * c_pi);
		for (MeshVertex& vertex : frame)
		{
			vertex.y = int16_t(vertex.y - std::lround(80.0f * kick));
			vertex.z = int16_t(vertex.z + std::lround(30.0f * kick));
		}
		shoot.push_back(frame);
	}
	files.rest = EncodeAnimation(rest);
	files.shoot = EncodeAnimation(shoot);
	return files;
}

ModelFiles MakeSwitchModel()
{
	Mesh mesh;
	AddBox(mesh, MeshVertex{Unit(-0.15f), Unit(-0.05f), Unit(0.6f)}, MeshVertex{Unit(0.15f), Unit(0.05f), Unit(1.0f)},
		TexRect{0, 0, 64, 32}, 64, c_body);
	AddBox(mesh, MeshVertex{Unit(-0.02f), Unit(-0.02f), Unit(0.8f)}, MeshVertex{Unit(0.02f), Unit(0.02f), Unit(1.15f)},
		TexRect{0, 32, 64, 64}, 64, c_head);
	std::vector<Frame> frames;
	for (int f = 0; f < 8; ++f)
	{
		// Sweeps from -0.8 to +0.8 radians; dividing by 7 makes frame 7 land exactly on +0.8.
		const float angle = -0.8f + 1.6f * float(f) / 7.0f;
		Frame frame;
		for (size_t i = 0; i < mesh.vertices.size(); ++i)
		{
			float x = mesh.vertices[i].x / c_units, z = mesh.vertices[i].z / c_units;
			if (mesh.vertex_parts[i] == c_head)
				RotateY(x, z, 0.0f, 0.8f, angle);
			frame.push_back(MeshVertex{Unit(x), mesh.vertices[i].y, Unit(z)});
		}
		frames.push_back(frame);
	}
	ModelFiles files;
	files.model = EncodeModel(mesh, MakeModelTexture(64, {208, 32}, 77));
	files.animation = EncodeAnimation(frames);
	return files;
}

MonsterFile MakeCreature(const CreatureLook& look)
{
	MonsterFile monster;
	const float size = look.size;
	monster.mesh = MakeCreatureMesh(size);
	monster.texture = MakeModelTexture(64, look.ramps, look.seed);
	const Mesh& mesh = monster.mesh;
	// Slots not assigned here are left empty. Wave-based poses loop, while the poses that scale
	// with t run once.
	monster.slots[0] = Animate(mesh, 8, size, [](float t) {
		return Pose{0.02f * std::fabs(Wave(t)), 0.5f * Wave(t), -0.5f * Wave(t), 0.45f * Wave(t)};
	});
	monster.slots[2] = Animate(mesh, 4, size, [](float t) { return Pose{0.01f * Wave(t), 0.05f * Wave(t), 0.05f * Wave(t)}; });
	monster.slots[14] = Animate(mesh, 8, size, [](float t) { return Pose{0, 0.8f * t, 0.8f * t, 0, 0, -1.5f * t}; });
	// A player creature gets only slots 0, 2, 14 and its own slot 6, with no gibs and no sounds.
	if (look.player)
	{
		// Walking backwards: the walk with the legs swinging the other way.
		monster.slots[6] = Animate(mesh, 8, size, [](float t) {
			return Pose{0.02f * std::fabs(Wave(t)), -0.3f * Wave(t), 0.3f * Wave(t), -0.45f * Wave(t)};
		});
		return monster;
	}
	monster.slots[4] = Animate(mesh, 6, size, [](float t) { return Pose{0, 0, 0, 0, 0.7f * Wave(t)}; });
	if (look.remote_attack)
		monster.slots[5] = Animate(mesh, 8, size, [](float t) { return Pose{0, 0.1f, -1.5f * std::sin(t * c_pi)}; });
	monster.slots[6] = Animate(mesh, 6, size, [](float t) { return Pose{0, -2.0f * std::sin(t * c_pi), 0}; });
	monster.slots[7] = Animate(mesh, 6, size, [](float t) { return Pose{0, 0, -2.0f * std::sin(t * c_pi)}; });
	monster.slots[9] = Animate(mesh, 4, size, [](float t) { return Pose{0, 0.3f, 0.3f, 0, 0, 0.3f * std::sin(t * c_pi)}; });
	// Slots 11 to 13 share one pose.
	for (size_t slot = 11; slot <= 13; ++slot)
		monster.slots[slot] = Animate(mesh, 4, size, [](float t) { return Pose{0, 0.6f, 0.6f, 0, 0.5f * Wave(t), 0.4f * std::sin(t * c_pi)}; });
	monster.slots[15] = Animate(mesh, 6, size, [](float t) { return Pose{0.05f * std::sin(t * c_pi), -2.8f, -2.8f}; });
	monster.slots[16] = Animate(mesh, 8, size, [](float t) { return Pose{0, 0.5f * t, 0.5f * t, 0, 0, 1.5f * t}; });
	monster.slots[17] = Animate(mesh, 8, size, [](float t) { return Pose{0, 1.2f * t, -1.2f * t, 0, 0, -1.5f * t}; });
	// The gib order is arm B, arm A, then head.
	monster.gibs[0] = MakeGib(mesh, c_arm_b);
	monster.gibs[1] = MakeGib(mesh, c_arm_a);
	monster.gibs[2] = MakeGib(mesh, c_head);
	// A larger creature gets a lower pitch: size 2 gives 150 against 300 for size 1.
	const float pitch = 300.0f / size;
	const SoundShape sounds[7] = {
		{pitch, pitch * 1.5f, 0.1f, 0.25f, look.seed},        // alert
		{pitch * 2.0f, pitch * 0.5f, 0.4f, 0.2f, look.seed + 1}, // remote attack
		{pitch * 0.7f, pitch * 0.4f, 0.6f, 0.15f, look.seed + 2}, // melee blow
		{pitch * 1.2f, pitch * 2.0f, 0.0f, 0.3f, look.seed + 3}, // victory
		{pitch * 1.8f, pitch, 0.2f, 0.15f, look.seed + 4},       // pain
		{pitch, pitch, 0.5f, 0.1f, look.seed + 5},
		{pitch, pitch * 0.3f, 0.3f, 0.4f, look.seed + 6}, // death
	};
	for (size_t i = 0; i < 7; ++i)
		monster.sounds[i] = EncodeSignedSound(sounds[i]);
	return monster;
}

CharacterFiles MakeCharacter()
{
	// The scene shrinks characters to a quarter, so they are built four times too big.
	const float size = 4.0f;
	const Mesh mesh = MakeCreatureMesh(size);
	CharacterFiles files;
	files.model = EncodeModel(mesh, MakeModelTexture(64, {112, 160, 16}, 901));
	files.idle = EncodeAnimation(Animate(mesh, 8, size, [](float t) { return Pose{0.01f * Wave(t), 0.05f * Wave(t), 0.05f * Wave(t)}; }));
	// Wave(t × 2) makes the raised arm swing twice across the 12 frames, between -3.0 and -2.2
	// radians.
	files.wave = EncodeAnimation(Animate(mesh, 12, size, [](float t) { return Pose{0, -2.6f + 0.4f * Wave(t * 2.0f), 0.05f}; }));
	return files;
}

} // namespace Varkhold::SampleData
