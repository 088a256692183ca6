/*
 * Generates the game description text DRASK.INF, together with every model, animation, sprite and
 * sound file it names, into one archive. Each helper stores its asset files and appends its own
 * section to a shared TextFile, so sections appear in the order AddGameDescription calls the
 * helpers. Most sections are a header line, a count, one line per entry and a blank line. List
 * order fixes the numbers by which entries are referred to. The archive is flat, so file names
 * must stay unique across all helpers.
 */
#include "sample_data/game_description.h"

#include "sample_data/archive_builder.h"
#include "sample_data/byte_writer.h"
#include "sample_data/object_models.h"
#include "sample_data/palette_art.h"
#include "sample_data/sound_files.h"
#include "sample_data/sprite_art.h"

#include <string>
#include <vector>

namespace Varkhold::SampleData
{

namespace
{

// The game's text files use CR LF line ends.
class TextFile
{
public:
	// Every line, including the blank lines that close sections, ends in CR LF.
	void Line(const std::string& line) { text_ += line + "\r\n"; }
	const std::string& Text() const { return text_; }

private:
	std::string text_;
};

// One entry of the [3D_OBJECTS] list; file and animation name archive files that AddItemModels
// stores.
struct ItemKind
{
	const char* file;
	const char* animation; // "" when none
	int pickup_code;
	int shadow;
};

// Item ids are indices into this list; the map files refer to them.
const ItemKind c_items[Item::c_count] = {
	{"BACKPACK.3O", "", 0, 1},       // 0, also the dropped backpack
	{"GUNITEM.3O", "GUNITEM.ANI", 2, 1}, // 1-7: weapons 1-7
	{"GUNITEM.3O", "GUNITEM.ANI", 3, 1},
	{"GUNITEM.3O", "GUNITEM.ANI", 4, 1},
	{"GUNITEM.3O", "GUNITEM.ANI", 5, 1},
	{"GUNITEM.3O", "GUNITEM.ANI", 6, 1},
	{"MINEITEM.3O", "", 7, 1},
	{"GUNITEM.3O", "GUNITEM.ANI", 8, 1},
	{"AMMOBOX.3O", "", 21, 1},      // 8-15: ammunition for weapons 1-7
	{"AMMOBIG.3O", "", 25, 1},
	{"AMMOBOX.3O", "", 32, 1},
	{"AMMOBOX.3O", "", 42, 1},
	{"AMMOBOX.3O", "", 52, 1},
	{"AMMOBOX.3O", "", 62, 1},
	{"AMMOBOX.3O", "", 71, 1},
	{"AMMOBIG.3O", "", 82, 1},
	{"MEDKIT.3O", "", 102, 1},      // 16, 17: health
	{"MEDBIG.3O", "MEDBIG.ANI", 120, 1},
	{"ARMOR.3O", "ARMOR.ANI", 124, 1}, // 18, 19: armour
	{"ARMOR.3O", "ARMOR.ANI", 128, 1},
	{"INVIS.3O", "INVIS.ANI", 131, 0}, // 20: invisibility
	{"BARREL.3O", "", 0, 1},        // 21-29: decoration
	{"BARREL.3O", "", 0, 1},
	{"BARREL.3O", "", 0, 1},
	{"BARREL.3O", "", 0, 1},
	{"BARREL.3O", "", 0, 1},
	{"BARREL.3O", "", 0, 1},
	{"BARREL.3O", "", 0, 1},
	{"BARREL.3O", "", 0, 1},
	{"BARREL.3O", "", 0, 1},
	{"MINE.3O", "MINE.ANI", 0, 0}, // 30: a planted mine
	{"BARREL.3O", "", 0, 1},
};

void AddItemModels(ArchiveBuilder& archive)
{
	// Several items share one model, so each model file is stored here once rather than once per
	// item. The animation is stored only when a name is given; otherwise the generated animation
	// is dropped.
	auto add = [&](const char* name, const char* animation, ModelFiles files) {
		archive.Add(std::string("MODELS/") + name, std::move(files.model));
		if (animation[0] != 0)
			archive.Add(std::string("ANI/") + animation, std::move(files.animation));
	};
	add("BACKPACK.3O", "", MakeBoxModel(0.12f, 0.08f, 0.15f, 0, {Ramp::c_brown, Ramp::c_olive}, 1, 0));
	add("GUNITEM.3O", "GUNITEM.ANI", MakeBoxModel(0.15f, 0.04f, 0.08f, 0.05f, {Ramp::c_grey, Ramp::c_brown}, 2, 8));
	add("MINEITEM.3O", "", MakeBoxModel(0.08f, 0.08f, 0.05f, 0, {Ramp::c_olive, Ramp::c_red}, 3, 0));
	add("AMMOBOX.3O", "", MakeBoxModel(0.08f, 0.06f, 0.08f, 0, {Ramp::c_olive, Ramp::c_gold}, 4, 0));
	add("AMMOBIG.3O", "", MakeBoxModel(0.14f, 0.1f, 0.12f, 0, {Ramp::c_olive, Ramp::c_gold}, 5, 0));
	add("MEDKIT.3O", "", MakeBoxModel(0.1f, 0.07f, 0.07f, 0, {Ramp::c_light, Ramp::c_red}, 6, 0));
	add("MEDBIG.3O", "MEDBIG.ANI", MakeBoxModel(0.14f, 0.14f, 0.12f, 0.02f, {Ramp::c_light, Ramp::c_red}, 7, 8));
	add("ARMOR.3O", "ARMOR.ANI", MakeBoxModel(0.13f, 0.05f, 0.2f, 0.02f, {Ramp::c_green, Ramp::c_slate}, 8, 8));
	add("INVIS.3O", "INVIS.ANI", MakeBoxModel(0.08f, 0.08f, 0.08f, 0.1f, {Ramp::c_cyan, Ramp::c_blue}, 9, 12));
	add("BARREL.3O", "", MakeBoxModel(0.15f, 0.15f, 0.45f, 0, {Ramp::c_olive, Ramp::c_brown}, 10, 0));
	add("MINE.3O", "MINE.ANI", MakeBoxModel(0.07f, 0.07f, 0.04f, 0, {Ramp::c_red, Ramp::c_grey}, 11, 4));
}

// Writes the [3D_OBJECTS] section: a header, a count, a column legend, then one line per c_items
// entry in index order.
void WriteItems(TextFile& inf)
{
	inf.Line("[3D_OBJECTS]");
	// Item::c_count is also the size of c_items, so the count line always matches the entries
	// written.
	inf.Line(std::to_string(Item::c_count));
	inf.Line("; radius shadow p1 p2 code p4 p5 p8 p9 model animation");
	for (const ItemKind& item : c_items)
	{
		// Radius is fixed at 40; item 17 gives "40 1 0 0 120 0 0 0 0 MEDBIG.3O MEDBIG.ANI".
		std::string line = "40 " + std::to_string(item.shadow) + " 0 0 " + std::to_string(item.pickup_code) + " 0 0 0 0 " + item.file;
		if (item.animation[0] != 0)
			line += std::string(" ") + item.animation;
		inf.Line(line);
	}
	// A blank line closes the section.
	inf.Line("");
}

void AddMonsters(ArchiveBuilder& archive, TextFile& inf)
{
	struct Kind
	{
		const char* file;
		CreatureLook look;
		const char* numbers; // radius, attack radius (both x256), speed, turn, life, damage, rocket, p9
	};
	// Array order gives the Monster ids: player 0, grunt 1, brute 2, spitter 3.
	const Kind kinds[] = {
		{"PLAYER.CAR", {{Ramp::c_player, Ramp::c_player, Ramp::c_flesh, Ramp::c_brown}, 0.5f, true, false, 31}, "60 0 0 0 100 0 -1 0"},
		{"GRUNT.CAR", {{Ramp::c_green, Ramp::c_green, Ramp::c_flesh, Ramp::c_olive}, 0.5f, false, true, 41}, "64 80 10 4 40 8 5 0"},
		{"BRUTE.CAR", {{Ramp::c_red, Ramp::c_red, Ramp::c_brown, Ramp::c_slate}, 0.65f, false, false, 51}, "90 110 8 3 120 25 -1 0"},
		{"SPITTER.CAR", {{Ramp::c_teal, Ramp::c_teal, Ramp::c_lime, Ramp::c_teal}, 0.45f, false, true, 61}, "56 60 12 5 30 5 6 0"},
	};
	inf.Line("[MONSTERS]");
	// The count comes from the array size, so adding a kind keeps it right.
	inf.Line(std::to_string(std::size(kinds)));
	for (const Kind& kind : kinds)
	{
		// The "CARACTER/" prefix is dropped on storing. The text line repeats the bare name
		// followed by the numbers, e.g. "GRUNT.CAR 64 80 10 4 40 8 5 0".
		archive.Add(std::string("CARACTER/") + kind.file, EncodeMonster(MakeCreature(kind.look)));
		inf.Line("; " + std::string(kind.file));
		inf.Line(std::string(kind.file) + " " + kind.numbers);
	}
	inf.Line("");
}

void AddSpriteEffects(ArchiveBuilder& archive, TextFile& inf)
{
	// The sprite files come first. The [BLOWS] lines name them by stored file name, and several
	// files serve more than one effect: SMOKE serves four, while CHIPS, BLOOD, SPARKS, EXPLODE and
	// PLASMA serve two each.
	archive.Add("EXPLODE.SPR", MakeSpriteFile(SpriteLook::burst, Ramp::c_orange, 32, 8));
	archive.Add("SPARKS.SPR", MakeSpriteFile(SpriteLook::sparks, Ramp::c_gold, 8, 4));
	archive.Add("SMOKE.SPR", MakeSpriteFile(SpriteLook::puff, Ramp::c_grey, 16, 6));
	archive.Add("CHIPS.SPR", MakeSpriteFile(SpriteLook::sparks, Ramp::c_brown, 6, 3));
	archive.Add("BLOOD.SPR", MakeSpriteFile(SpriteLook::drops, Ramp::c_red, 6, 4));
	archive.Add("SLIME.SPR", MakeSpriteFile(SpriteLook::drops, Ramp::c_green, 6, 4));
	archive.Add("PLASMA.SPR", MakeSpriteFile(SpriteLook::burst, Ramp::c_cyan, 12, 5));
	archive.Add("FLAME.SPR", MakeSpriteFile(SpriteLook::flame, Ramp::c_orange, 8, 4));
	// id, then half size, -, looped, gravity, bounce, full bright; the sprite file last.
	const char* effects[] = {
		"0 0 0 0 0 0 1 EXPLODE.SPR", // 0 explosion
		"1 1 0 0 1 1 1 SPARKS.SPR",  // 1 fragments
		"2 0 0 0 0 0 0 SMOKE.SPR",   // 2 smoke
		"3 1 0 0 1 1 0 CHIPS.SPR",   // 3 wood chips
		"4 1 0 0 1 1 0 CHIPS.SPR",   // 4 stone chips
		"5 1 0 0 1 0 0 BLOOD.SPR",   // 5, 6 blood
		"6 1 0 0 1 0 0 BLOOD.SPR",
		"7 1 0 0 1 0 0 SLIME.SPR",   // 7 green blood
		"8 1 0 0 0 0 1 PLASMA.SPR",  // 8 plasma sparks
		"9 1 0 0 0 0 0 SMOKE.SPR",   // 9 rocket trail
		"10 1 0 0 0 0 1 EXPLODE.SPR", // 10 small explosion
		"11 0 0 0 0 0 1 PLASMA.SPR", // 11 teleport flash
		"12 1 0 0 0 0 0 SMOKE.SPR",  // 12 rising smoke
		"13 1 0 0 0 0 0 SMOKE.SPR",  // 13 bullet puff
		"14 1 0 1 0 0 1 FLAME.SPR",  // 14 fire
		"15 1 0 0 1 1 1 SPARKS.SPR", // 15 metal sparks
	};
	// Each effect line starts with its own id; the ids run 0 to 15 in list order.
	inf.Line("[BLOWS]");
	inf.Line(std::to_string(std::size(effects)));
	for (const char* effect : effects)
		inf.Line(effect);
	inf.Line("");
}

void AddBmpObjects(ArchiveBuilder& archive, TextFile& inf)
{
	archive.Add("TORCH.SPR", MakeSpriteFile(SpriteLook::flame, Ramp::c_gold, 10, 4));
	archive.Add("PLANT.SPR", MakeSpriteFile(SpriteLook::plant, Ramp::c_green, 12, 1));
	inf.Line("[BMP_OBJECTS]");
	// This count is written by hand and must match the two lines that follow.
	inf.Line("2");
	inf.Line("1 0 0 0 0 0 TORCH.SPR");
	inf.Line("0 0 1 0 0 0 PLANT.SPR");
	inf.Line("");
}

void AddWeapons(ArchiveBuilder& archive, TextFile& inf)
{
	// rocket, reload (1/128 s), p3, shot height, ammo per unit, maximum, given, shots
	const char* numbers[8] = {
		"0 48 0 300 0 0 0 1",     "1 40 0 300 10 200 20 1",   "1 110 0 300 4 100 8 6",  "2 120 0 250 2 50 5 1",
		"3 16 0 280 20 250 40 1", "4 100 0 250 2 50 4 1",     "0 100 0 0 1 10 3 1",     "7 150 0 300 5 60 10 1",
	};
	inf.Line("[WEAPONS]");
	// The count 8 matches the loop bound and the size of the numbers table.
	inf.Line("8");
	for (int w = 0; w < 8; ++w)
	{
		// Weapon w's files are named from "W" plus w, e.g. W2.3O, W2STAT.ANI and W2SHOT.ANI. Each
		// entry lists the model, then the rest and shot animations, then that weapon's numbers.
		const std::string base = "W" + std::to_string(w);
		WeaponFiles files = MakeWeaponModel(w);
		archive.Add("MODELS/" + base + ".3O", std::move(files.model));
		archive.Add("ANI/WEAPON/" + base + "STAT.ANI", std::move(files.rest));
		archive.Add("ANI/WEAPON/" + base + "SHOT.ANI", std::move(files.shoot));
		inf.Line("MODEL = " + base + ".3O");
		inf.Line("STAT  : " + base + "STAT.ANI");
		inf.Line("SHOOT = " + base + "SHOT.ANI");
		inf.Line(numbers[w]);
	}
	inf.Line("");
}

void AddRockets(ArchiveBuilder& archive, TextFile& inf)
{
	struct Kind
	{
		const char* model; // ";" when the shot has no flying body
		const char* numbers;
	};
	// impact, gravity, blast radius x256, damage, p5, ballistic, bright, light, -, -, fast, trail
	const Kind kinds[8] = {
		{";", "1 0 0 12 0 0 0 0 0 0 0 0"},             // 0 fist
		{";", "1 0 0 10 0 0 0 0 0 0 0 0"},             // 1 bullet
		{"ROCKET", "2 0 384 80 0 0 1 1 0 0 1 9"},     // 2 rocket
		{"PLASMA", "4 0 96 25 0 0 1 1 0 0 1 0"},      // 3 plasma
		{"GRENADE", "3 2 384 90 0 1 0 0 0 0 0 0"},    // 4 grenade
		{"FIREBALL", "2 0 160 20 0 0 1 1 0 0 0 14"},  // 5 fireball
		{"SPIT", "4 1 64 10 0 0 0 0 0 0 0 0"},        // 6 spit
		{";", "3 0 0 45 0 0 0 0 0 0 0 0"},             // 7 slug
	};
	const uint8_t ramps[8] = {0, 0, Ramp::c_grey, Ramp::c_cyan, Ramp::c_olive, Ramp::c_orange, Ramp::c_lime, 0};
	inf.Line("[ROCKETS]");
	inf.Line("8");
	inf.Line("; model, animation, then the numbers");
	for (int r = 0; r < 8; ++r)
	{
		const std::string model = kinds[r].model;
		// A ";" model marks a shot with no flying body: both file lines get ";" and no files are
		// stored.
		if (model == ";")
		{
			inf.Line("3d_MODEL = ;");
			inf.Line("ANIMATION = ;");
		}
		else
		{
			// Rocket r takes its first ramp from ramps[r]. The bodyless entries hold 0 there, and
			// that value is never read.
			ModelFiles files = MakeBoxModel(0.04f, 0.04f, 0.08f, -0.04f, {ramps[r], Ramp::c_gold}, unsigned(200 + r), 4);
			archive.Add("MODELS/" + model + ".3O", std::move(files.model));
			archive.Add("ANI/" + model + ".ANI", std::move(files.animation));
			inf.Line("3d_MODEL = " + model + ".3O");
			inf.Line("ANIMATION = " + model + ".ANI");
		}
		inf.Line(kinds[r].numbers);
		// A ";" line closes every rocket entry.
		inf.Line(";");
	}
	inf.Line("");
}

void AddGibs(ArchiveBuilder& archive, TextFile& inf)
{
	// Gibs have no count line; the list is ended by "#end".
	inf.Line("[GIBS]");
	const uint8_t ramps[5] = {Ramp::c_red, Ramp::c_flesh, Ramp::c_grey, Ramp::c_brown, Ramp::c_green};
	for (int g = 0; g < 5; ++g)
	{
		const std::string name = "GIB" + std::to_string(g) + ".3O";
		// The first size grows with g, from 0.03 for GIB0 to 0.07 for GIB4.
		ModelFiles files = MakeBoxModel(0.03f + 0.01f * float(g), 0.03f, 0.05f, -0.025f, {ramps[g], Ramp::c_red}, unsigned(300 + g), 0);
		archive.Add("MODELS/" + name, std::move(files.model));
		// Entries are numbered from 1. For example, g = 0 gives "1 = GIB0.3O s=44", and s
		// alternates between 44 and 45.
		inf.Line(std::to_string(g + 1) + " = " + name + " s=" + std::to_string(44 + g % 2));
	}
	inf.Line("#end");
	inf.Line("");
}

void AddSounds(ArchiveBuilder& archive, TextFile& inf)
{
	struct Sound
	{
		int number;
		const char* file;
		SoundShape shape;
		int volume; // 0: the default
	};
	const Sound sounds[] = {
		{1, "MENU1.RAW", {600, 600, 0.0f, 0.05f, 1}, 0},
		{2, "SLIDER.RAW", {900, 800, 0.0f, 0.04f, 2}, 0},
		{3, "ESCAPE.RAW", {700, 300, 0.0f, 0.12f, 3}, 0},
		{4, "MOVE.RAW", {1200, 1200, 0.0f, 0.04f, 4}, 0},
		{5, "CHOOSE.RAW", {500, 1000, 0.0f, 0.1f, 5}, 0},
		{12, "JUMP.RAW", {200, 400, 0.2f, 0.15f, 12}, 96},
		{15, "STEP.RAW", {120, 90, 0.7f, 0.06f, 15}, 64},
		{17, "TELEP1.WAV", {300, 1500, 0.3f, 0.4f, 17}, 0},
		{18, "TELEP2.WAV", {1500, 300, 0.3f, 0.4f, 18}, 0},
		{19, "TELEP3.RAW", {800, 1600, 0.3f, 0.4f, 19}, 0},
		{21, "FIST.RAW", {150, 80, 0.8f, 0.1f, 21}, 0},
		{22, "PISTOL.RAW", {900, 200, 0.7f, 0.15f, 22}, 0},
		{23, "SHOTGUN.RAW", {600, 100, 0.9f, 0.3f, 23}, 0},
		{24, "LAUNCH.RAW", {300, 150, 0.6f, 0.35f, 24}, 0},
		{25, "PLASMA.RAW", {1500, 700, 0.2f, 0.15f, 25}, 0},
		{26, "GRENADE.RAW", {400, 200, 0.5f, 0.2f, 26}, 0},
		{27, "MINESET.RAW", {300, 300, 0.1f, 0.1f, 27}, 0},
		{28, "CANNON.RAW", {200, 60, 0.8f, 0.4f, 28}, 0},
		{30, "HIT0.RAW", {100, 60, 0.9f, 0.08f, 30}, 0},
		{31, "HIT1.RAW", {2000, 1500, 0.8f, 0.05f, 31}, 0},
		{32, "BOOM.RAW", {120, 40, 0.9f, 0.5f, 32}, 0},
		{33, "ZAP.RAW", {1800, 600, 0.4f, 0.15f, 33}, 0},
		{34, "BOOM2.RAW", {100, 30, 0.95f, 0.5f, 34}, 0},
		{35, "FIREHIT.RAW", {300, 100, 0.7f, 0.2f, 35}, 0},
		{36, "SPLAT.RAW", {200, 100, 0.6f, 0.12f, 36}, 0},
		{37, "SLUG.RAW", {150, 50, 0.8f, 0.2f, 37}, 0},
		{40, "MINEBOOM.RAW", {90, 30, 0.95f, 0.6f, 40}, 0},
		{44, "GIBHIT.RAW", {180, 90, 0.7f, 0.1f, 44}, 80},
		{45, "BONEHIT.RAW", {400, 200, 0.6f, 0.08f, 45}, 80},
		{51, "GETGUN.RAW", {400, 800, 0.1f, 0.2f, 51}, 0},
		{52, "GETAMMO.RAW", {500, 700, 0.2f, 0.12f, 52}, 0},
		{53, "GETAMMO2.RAW", {550, 750, 0.2f, 0.12f, 53}, 0},
		{54, "GETAMMO3.RAW", {600, 800, 0.2f, 0.12f, 54}, 0},
		{55, "GETAMMO4.RAW", {650, 850, 0.2f, 0.12f, 55}, 0},
		{56, "GETAMMO5.RAW", {700, 900, 0.2f, 0.12f, 56}, 0},
		{57, "GETAMMO6.RAW", {750, 950, 0.2f, 0.12f, 57}, 0},
		{58, "GETAMMO7.RAW", {800, 1000, 0.2f, 0.12f, 58}, 0},
		{60, "PICKUP.RAW", {700, 1100, 0.0f, 0.1f, 60}, 0},
		{62, "HEALTH.RAW", {500, 1000, 0.0f, 0.2f, 62}, 0},
		{63, "KEY.RAW", {1000, 2000, 0.0f, 0.25f, 63}, 0},
		{72, "ARMED.RAW", {1500, 1500, 0.0f, 0.05f, 72}, 0},
	};
	inf.Line("[SOUNDS]");
	for (const Sound& sound : sounds)
	{
		const std::string file = sound.file;
		// Only names ending in ".WAV" get the WAV encoding; every other sound is stored raw.
		const bool wav = file.size() > 4 && file.compare(file.size() - 4, 4, ".WAV") == 0;
		archive.Add(file, wav ? EncodeWavSound(sound.shape) : EncodeRawSound(sound.shape));
		std::string line = std::to_string(sound.number) + " = " + file;
		// Volume 0 writes no v= field: JUMP gives "12 = JUMP.RAW v=96", while MENU1 gives just "1
		// = MENU1.RAW".
		if (sound.volume != 0)
			line += " v=" + std::to_string(sound.volume);
		inf.Line(line);
	}
	// This list is closed by a marker line instead of a blank line.
	inf.Line("[SOUNDS_END]");
}

} // namespace

void AddGameDescription(ArchiveBuilder& archive)
{
	// Sections come out in call order; AddItemModels writes no text and only stores the item
	// models.
	TextFile inf;
	inf.Line("; Sample game description: every object kind the engine knows by number.");
	inf.Line("");
	AddItemModels(archive);
	WriteItems(inf);
	AddMonsters(archive, inf);
	AddSpriteEffects(archive, inf);
	AddBmpObjects(archive, inf);
	AddWeapons(archive, inf);
	AddRockets(archive, inf);
	AddGibs(archive, inf);
	AddSounds(archive, inf);
	// Stored last, once every section has been appended to the text.
	archive.Add("DRASK.INF", TextBytes(inf.Text()));
}

} // namespace Varkhold::SampleData
