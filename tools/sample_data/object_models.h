#pragma once

#include "sample_data/model_files.h"

#include <cstdint>
#include <vector>

namespace Varkhold::SampleData
{

// A 64-wide texture of bands in the given ramps, with seams and speckles.
Image MakeModelTexture(int height, std::vector<uint8_t> ramps, unsigned seed);

// Frames of a mesh turning about the vertical axis, optionally bobbing.
std::vector<Frame> SpinFrames(const Mesh& mesh, int frame_count, float bob);
Frame RestFrame(const Mesh& mesh);

// A box sized in map cells, standing on z = 0 and centred on the vertical axis.
Mesh MakeBlock(float half_x, float half_y, float height, float base = 0.0f);

struct ModelFiles
{
	std::vector<uint8_t> model;
	std::vector<uint8_t> animation; // empty when the model has none
};

// A box model, spinning when animated.
ModelFiles MakeBoxModel(float half_x, float half_y, float height, float base, std::vector<uint8_t> ramps, unsigned seed, int spin_frames);

// A weapon held in front of the eye, with its rest and firing animations.
struct WeaponFiles
{
	std::vector<uint8_t> model;
	std::vector<uint8_t> rest;
	std::vector<uint8_t> shoot;
};
WeaponFiles MakeWeaponModel(int number);

// A lever: its animation throws it from one side to the other.
ModelFiles MakeSwitchModel();

struct CreatureLook
{
	std::vector<uint8_t> ramps; // body, head, limbs
	float size = 1.0f;
	bool player = false;
	bool remote_attack = true;
	unsigned seed = 1;
};

// A humanoid with two arms (body parts A and B) and a head (part C) that can
// fly off, walking, attack, pain, victory and death animations, and sounds.
MonsterFile MakeCreature(const CreatureLook& look);

// A cutscene character: a 3O model four times the size of the scene, with an
// idle and a waving animation.
struct CharacterFiles
{
	std::vector<uint8_t> model;
	std::vector<uint8_t> idle;
	std::vector<uint8_t> wave;
};
CharacterFiles MakeCharacter();

} // namespace Varkhold::SampleData
