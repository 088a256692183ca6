/*
 * Defines the wire catalogue both sides share: one id byte per message, a size table indexed by
 * that id, and a packed little-endian record per id whose bytes are the message itself. The
 * extractor reads the first byte, checks it with IsValidMessageId and cuts c_message_sizes[id]
 * bytes. The dispatcher then copies those bytes into the matching record, and the sender writes a
 * record's bytes as they are. The compile-time checks at the end require every record in
 * AllMessages to be trivially copyable, of alignment 1, start with its id and match its table
 * entry, with the list running through ids 1 to 32 in order.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Varkhold
{

// Every message starts with this byte; the size of a message follows from it alone.
enum class MessageId : uint8_t
{
	// Never a message: a zero byte where an id is expected makes the extractor invalid.
	Invalid = 0,
	// Eight bytes of filler that the extractor drops without calling any handler.
	Dummy = 1,
	MonsterState = 2,
	DynamicWallState = 3,
	PlayerSpawn = 4,
	PlayerPosition = 5,
	PlayerState = 6,
	PlayerWeapon = 7,
	PlayerItemPickup = 8,
	ItemState = 9,
	StaticModelState = 10,
	SpriteEffectBirth = 11,
	ParticleEffectBirth = 12,
	FullscreenBlendEffectBirth = 13,
	MonsterPartBirth = 14,
	MapEventSound = 15,
	MonsterLinkedSound = 16,
	MonsterSound = 17,
	RocketState = 18,
	RocketBirth = 19,
	RocketDeath = 20,
	DynamicItemBirth = 21,
	DynamicItemUpdate = 22,
	DynamicItemDeath = 23,
	LightSourceBirth = 24,
	LightSourceDeath = 25,
	ModelLightSourceBirth = 26,
	ModelLightSourceDeath = 27,
	MapChange = 28,
	MonsterBirth = 29,
	MonsterDeath = 30,
	TextMessage = 31,
	// The only id the server handles; ids 2 to 31 travel to the client.
	PlayerMove = 32,

	// One past the last id. A new message goes just before it, with a size entry, a record and a
	// place in AllMessages, or the catalogue check fails.
	NumMessages = 33,
};

// Length of the size table and upper bound of valid ids. Entry 0 belongs to Invalid and is never
// looked up, because the id check comes first.
constexpr unsigned c_message_count = unsigned(MessageId::NumMessages);

// Sizes of whole messages (id byte included), indexed by id.
constexpr std::array<uint8_t, c_message_count> c_message_sizes{
	1, 8, 18, 14, 11, 9, 14, 5, 2, 6, 16, 8, 8, 3, 11, 8, 4,
	4, 13, 14, 3, 10, 9, 3, 12, 3, 10, 3, 6, 21, 3, 3, 12,
};

// The largest entry of the table: MonsterBirth, at 1 + 2 + 18 bytes.
constexpr unsigned c_max_message_size = 21;

// Ids 0 and 33 and above never start a well-formed message.
constexpr bool IsValidMessageId(uint8_t id)
{
	// Dummy (1) and PlayerMove (32) pass; 0 and 33 fail.
	return id != 0 && id < c_message_count;
}

// Coordinate in map units times 256.
using MessageCoord = int16_t;
// Angle in radians times 65536 / 2pi, modulo 65536.
using MessageAngle = uint16_t;

// The records are byte images of the wire format: x86 and x86-64 only.
static_assert(std::endian::native == std::endian::little);

// All records below are packed (alignment 1), so a record or a nested position
// may be bound by reference without any misaligned access. A multi-byte scalar
// field cannot be bound to a reference (std::min and the like): copy it first.
#pragma pack(push, 1)

struct MessagePosition
{
	// Each axis counts in 1/256 of a map unit, so 3.5 travels as 896 and the int16_t spans -128 to
	// just under 128.
	MessageCoord x = 0;
	MessageCoord y = 0;
	MessageCoord z = 0;
};

// Horizontal position only: 4 bytes, against 6 for MessagePosition.
struct MessagePosition2
{
	MessageCoord x = 0;
	MessageCoord y = 0;
};

namespace Messages
{

// Every record is zero apart from its id until a writer fills it.

struct Dummy
{
	static constexpr MessageId c_id = MessageId::Dummy;
	MessageId id = c_id;
	// Pads Dummy to its table size of 8.
	uint8_t filler[7] = {};
};

struct MonsterState
{
	static constexpr MessageId c_id = MessageId::MonsterState;
	static constexpr uint8_t c_flag_dead = 1;
	static constexpr uint8_t c_flag_invisible = 2;
	// The colour sits above the two flag bits. For example, flags 21 (binary 10101) mean dead and
	// visible, with colour (21 >> 2) & 15 = 5.
	static constexpr unsigned c_color_shift = 2; // bits 2 to 5, players only
	static constexpr uint8_t c_color_mask = 15;

	MessageId id = c_id;
	uint16_t monster_id = 0;
	MessagePosition position;
	// Angles wrap at 65536, so pi/2 travels as 16384 and pi as 32768.
	MessageAngle angle = 0;
	uint8_t monster_type = 0; // 0 for a player
	uint8_t body_parts_mask = 0;
	uint16_t animation = 0;
	uint16_t animation_frame = 0;
	uint8_t flags = 0;
};

struct DynamicWallState
{
	static constexpr MessageId c_id = MessageId::DynamicWallState;
	MessageId id = c_id;
	uint16_t wall_index = 0;
	MessagePosition2 vertex0;
	MessagePosition2 vertex1;
	// A single height for both vertices, in 1/256 map units.
	MessageCoord z = 0;
	uint8_t texture_id = 0;
};

struct PlayerSpawn
{
	static constexpr MessageId c_id = MessageId::PlayerSpawn;
	MessageId id = c_id;
	MessagePosition position;
	// A view yaw of 0 therefore travels as 16384.
	MessageAngle direction = 0; // monster convention: view yaw + pi/2
	uint16_t player_monster_id = 0;
};

struct PlayerPosition
{
	static constexpr MessageId c_id = MessageId::PlayerPosition;
	MessageId id = c_id;
	MessagePosition position;
	// Same scale as a coordinate: 256 per map unit.
	MessageCoord speed = 0; // horizontal
};

struct PlayerState
{
	static constexpr MessageId c_id = MessageId::PlayerState;
	static constexpr unsigned c_weapon_count = 8;
	static constexpr uint8_t c_red_key = 1;
	static constexpr uint8_t c_green_key = 2;
	// Keys combine by bit: red and blue together give keys_mask 5.
	static constexpr uint8_t c_blue_key = 4;

	MessageId id = c_id;
	// One count per weapon, at offsets 1 to 8.
	uint8_t ammo[c_weapon_count] = {};
	uint8_t health = 0;
	uint8_t armor = 0;
	uint8_t keys_mask = 0;
	uint8_t invisibility_shown = 0;
	uint8_t weapons_mask = 0;
};

struct PlayerWeapon
{
	static constexpr MessageId c_id = MessageId::PlayerWeapon;
	MessageId id = c_id;
	uint8_t current_weapon = 0;
	uint8_t animation = 0;
	uint8_t animation_frame = 0;
	// A full switch (1.0) becomes 254 after truncation, and ByteToFraction reads it back as about
	// 0.996.
	uint8_t switch_stage = 0; // fraction byte, c_weapon_switch_fraction_factor
};

struct PlayerItemPickup
{
	static constexpr MessageId c_id = MessageId::PlayerItemPickup;
	MessageId id = c_id;
	uint8_t item_id = 0;
};

struct ItemState
{
	static constexpr MessageId c_id = MessageId::ItemState;
	MessageId id = c_id;
	uint16_t item_index = 0;
	MessageCoord z = 0;
	uint8_t picked_up = 0;
};

struct StaticModelState
{
	static constexpr MessageId c_id = MessageId::StaticModelState;
	MessageId id = c_id;
	uint16_t static_model_index = 0;
	MessagePosition position;
	MessageAngle angle = 0;
	uint16_t animation_frame = 0;
	uint8_t visible = 0;
	uint8_t animation_looped = 0;
	uint8_t model_id = 0; // 255: absent at this difficulty
};

struct SpriteEffectBirth
{
	static constexpr MessageId c_id = MessageId::SpriteEffectBirth;
	MessageId id = c_id;
	MessagePosition position;
	uint8_t effect_id = 0;
};

struct ParticleEffectBirth
{
	static constexpr MessageId c_id = MessageId::ParticleEffectBirth;
	MessageId id = c_id;
	MessagePosition position;
	uint8_t effect = 0;
};

struct FullscreenBlendEffectBirth
{
	static constexpr MessageId c_id = MessageId::FullscreenBlendEffectBirth;
	MessageId id = c_id;
	uint8_t color_index = 0;
	// Read back through ByteToFraction, where 255 means 1.0.
	uint8_t intensity = 0;
};

struct MonsterPartBirth
{
	static constexpr MessageId c_id = MessageId::MonsterPartBirth;
	MessageId id = c_id;
	MessagePosition position;
	MessageAngle angle = 0;
	uint8_t monster_type = 0;
	uint8_t part_id = 0;
};

struct MapEventSound
{
	static constexpr MessageId c_id = MessageId::MapEventSound;
	MessageId id = c_id;
	MessagePosition position;
	uint8_t sound_id = 0;
};

struct MonsterLinkedSound
{
	static constexpr MessageId c_id = MessageId::MonsterLinkedSound;
	MessageId id = c_id;
	uint16_t monster_id = 0;
	uint8_t sound_id = 0;
};

struct MonsterSound
{
	static constexpr MessageId c_id = MessageId::MonsterSound;
	MessageId id = c_id;
	uint16_t monster_id = 0;
	uint8_t monster_sound_id = 0; // 0 to 7
};

struct RocketState
{
	static constexpr MessageId c_id = MessageId::RocketState;
	MessageId id = c_id;
	uint16_t rocket_id = 0;
	MessagePosition position;
	// Azimuth and elevation use the same 65536-per-turn scale as every MessageAngle.
	MessageAngle azimuth = 0;
	MessageAngle elevation = 0;
};

struct RocketBirth
{
	static constexpr MessageId c_id = MessageId::RocketBirth;
	MessageId id = c_id;
	uint16_t rocket_id = 0;
	// RocketBirth is RocketState plus a type byte: 13 + 1 = 14.
	MessagePosition position;
	MessageAngle azimuth = 0;
	MessageAngle elevation = 0;
	uint8_t rocket_type = 0;
};

struct RocketDeath
{
	static constexpr MessageId c_id = MessageId::RocketDeath;
	MessageId id = c_id;
	uint16_t rocket_id = 0;
};

struct DynamicItemBirth
{
	static constexpr MessageId c_id = MessageId::DynamicItemBirth;
	MessageId id = c_id;
	uint16_t item_id = 0;
	MessagePosition position;
	uint8_t item_type_id = 0; // 0 backpack, 30 mine
};

struct DynamicItemUpdate
{
	static constexpr MessageId c_id = MessageId::DynamicItemUpdate;
	MessageId id = c_id;
	uint16_t item_id = 0;
	// The birth record without its type byte: 10 - 1 = 9.
	MessagePosition position;
};

struct DynamicItemDeath
{
	static constexpr MessageId c_id = MessageId::DynamicItemDeath;
	MessageId id = c_id;
	uint16_t item_id = 0;
};

struct LightSourceBirth
{
	static constexpr MessageId c_id = MessageId::LightSourceBirth;
	MessageId id = c_id;
	uint16_t light_source_id = 0;
	// Light sources carry only a horizontal position and a radius.
	MessagePosition2 position;
	MessageCoord radius = 0;
	uint8_t brightness = 0;
	uint16_t action_parameter = 0; // carried along, not read by the client
};

struct LightSourceDeath
{
	static constexpr MessageId c_id = MessageId::LightSourceDeath;
	MessageId id = c_id;
	uint16_t light_source_id = 0;
};

struct ModelLightSourceBirth
{
	static constexpr MessageId c_id = MessageId::ModelLightSourceBirth;
	MessageId id = c_id;
	uint16_t static_model_index = 0;
	MessagePosition2 position;
	MessageCoord radius = 0;
	// Same as LightSourceBirth up to brightness, but without action_parameter: 12 - 2 = 10.
	uint8_t brightness = 0;
};

struct ModelLightSourceDeath
{
	static constexpr MessageId c_id = MessageId::ModelLightSourceDeath;
	MessageId id = c_id;
	uint16_t static_model_index = 0;
};

struct MapChange
{
	static constexpr MessageId c_id = MessageId::MapChange;
	MessageId id = c_id;
	uint32_t map_number = 0;
	uint8_t play_cutscene = 0;
};

struct MonsterBirth
{
	static constexpr MessageId c_id = MessageId::MonsterBirth;
	MessageId id = c_id;
	uint16_t monster_id = 0;
	// Starts at offset 3, so bytes 3 to 20 of a MonsterBirth form a complete MonsterState message
	// with id 2. This makes MonsterBirth the largest message, at 21 bytes.
	MonsterState initial_state; // a whole message, its own id byte included
};

struct MonsterDeath
{
	static constexpr MessageId c_id = MessageId::MonsterDeath;
	MessageId id = c_id;
	uint16_t monster_id = 0;
};

struct TextMessage
{
	static constexpr MessageId c_id = MessageId::TextMessage;
	MessageId id = c_id;
	uint16_t text_message_id = 0;
};

struct PlayerMove
{
	static constexpr MessageId c_id = MessageId::PlayerMove;
	static constexpr uint8_t c_flag_shoot = 1;
	static constexpr uint8_t c_flag_jump = 2;
	static constexpr unsigned c_color_shift = 2; // bits 2 to 5
	static constexpr uint8_t c_color_mask = 15;

	MessageId id = c_id;
	MessageAngle view_direction = 0; // monster convention: view yaw + pi/2
	MessageAngle move_direction = 0;
	// 1.0 becomes 254, and 0.5 becomes 127 (127.25 truncated).
	uint8_t acceleration = 0; // fraction byte, c_move_acceleration_fraction_factor
	uint8_t weapon_index = 0;
	MessageAngle view_pitch = 0;
	MessageAngle view_yaw = 0;
	// Flags 7 mean shoot, jump and colour 1: bits 0 and 1 are actions, and (7 >> 2) & 15 = 1.
	uint8_t flags = 0;
};

} // namespace Messages

#pragma pack(pop)

// Every record, in id order, so that code can walk the catalogue at compile time.
template <typename... Records>
struct MessageTypeList
{
};

using AllMessages = MessageTypeList<
	Messages::Dummy, Messages::MonsterState, Messages::DynamicWallState, Messages::PlayerSpawn,
	Messages::PlayerPosition, Messages::PlayerState, Messages::PlayerWeapon, Messages::PlayerItemPickup,
	Messages::ItemState, Messages::StaticModelState, Messages::SpriteEffectBirth, Messages::ParticleEffectBirth,
	Messages::FullscreenBlendEffectBirth, Messages::MonsterPartBirth, Messages::MapEventSound,
	Messages::MonsterLinkedSound, Messages::MonsterSound, Messages::RocketState, Messages::RocketBirth,
	Messages::RocketDeath, Messages::DynamicItemBirth, Messages::DynamicItemUpdate, Messages::DynamicItemDeath,
	Messages::LightSourceBirth, Messages::LightSourceDeath, Messages::ModelLightSourceBirth,
	Messages::ModelLightSourceDeath, Messages::MapChange, Messages::MonsterBirth, Messages::MonsterDeath,
	Messages::TextMessage, Messages::PlayerMove>;

namespace MessagesDetail
{

// Checks what the extractor and dispatcher rely on. The record must be trivially copyable so
// memcpy can fill it, have alignment 1 so it can sit at any offset of a buffer, keep its id at
// offset 0 and match its table length.
template <typename Record>
constexpr bool RecordIsSound()
{
	return std::is_trivially_copyable_v<Record> && alignof(Record) == 1 &&
		sizeof(Record) == c_message_sizes[unsigned(Record::c_id)] && offsetof(Record, id) == 0;
}

template <typename... Records>
constexpr bool AllRecordsSound(MessageTypeList<Records...>)
{
	// Starts at 1 because Dummy, the first record, has id 1; each following record must carry
	// exactly the next id.
	unsigned expected_id = 1;
	// After 32 records in order, the counter reaches 33, which equals c_message_count, so a
	// skipped or extra id fails. A failing record stops the count, which then no longer matters.
	return ((RecordIsSound<Records>() && unsigned(Records::c_id) == expected_id++) && ...) &&
		expected_id == c_message_count;
}

} // namespace MessagesDetail

// Breaks the build when a record, the size table or AllMessages disagree.
static_assert(MessagesDetail::AllRecordsSound(AllMessages{}), "a record does not match the size table");

// Three and two coordinates of 2 bytes each.
static_assert(sizeof(MessagePosition) == 6 && sizeof(MessagePosition2) == 4);
static_assert(sizeof(Messages::Dummy) == 8);
static_assert(sizeof(Messages::MonsterState) == 18);
static_assert(sizeof(Messages::DynamicWallState) == 14);
static_assert(sizeof(Messages::PlayerSpawn) == 11);
static_assert(sizeof(Messages::PlayerPosition) == 9);
static_assert(sizeof(Messages::PlayerState) == 14);
static_assert(sizeof(Messages::PlayerWeapon) == 5);
static_assert(sizeof(Messages::PlayerItemPickup) == 2);
static_assert(sizeof(Messages::ItemState) == 6);
static_assert(sizeof(Messages::StaticModelState) == 16);
static_assert(sizeof(Messages::SpriteEffectBirth) == 8);
static_assert(sizeof(Messages::ParticleEffectBirth) == 8);
static_assert(sizeof(Messages::FullscreenBlendEffectBirth) == 3);
static_assert(sizeof(Messages::MonsterPartBirth) == 11);
static_assert(sizeof(Messages::MapEventSound) == 8);
static_assert(sizeof(Messages::MonsterLinkedSound) == 4);
static_assert(sizeof(Messages::MonsterSound) == 4);
static_assert(sizeof(Messages::RocketState) == 13);
static_assert(sizeof(Messages::RocketBirth) == 14);
static_assert(sizeof(Messages::RocketDeath) == 3);
static_assert(sizeof(Messages::DynamicItemBirth) == 10);
static_assert(sizeof(Messages::DynamicItemUpdate) == 9);
static_assert(sizeof(Messages::DynamicItemDeath) == 3);
static_assert(sizeof(Messages::LightSourceBirth) == 12);
static_assert(sizeof(Messages::LightSourceDeath) == 3);
static_assert(sizeof(Messages::ModelLightSourceBirth) == 10);
static_assert(sizeof(Messages::ModelLightSourceDeath) == 3);
static_assert(sizeof(Messages::MapChange) == 6);
// 1 + 2 + 18, with the nested MonsterState counted whole.
static_assert(sizeof(Messages::MonsterBirth) == 21);
static_assert(sizeof(Messages::MonsterDeath) == 3);
static_assert(sizeof(Messages::TextMessage) == 3);
static_assert(sizeof(Messages::PlayerMove) == 12);

// Field offsets where a slip would go unnoticed by the sizes alone.
static_assert(offsetof(Messages::MonsterState, angle) == 9);
// 1 + 2 + 6 + 2 + 1 + 1: id, monster id, position, angle, type and parts mask.
static_assert(offsetof(Messages::MonsterState, animation) == 13);
static_assert(offsetof(Messages::MonsterState, flags) == 17);
static_assert(offsetof(Messages::DynamicWallState, vertex1) == 7);
static_assert(offsetof(Messages::DynamicWallState, texture_id) == 13);
static_assert(offsetof(Messages::PlayerSpawn, player_monster_id) == 9);
// Comes after the id and the eight ammo bytes.
static_assert(offsetof(Messages::PlayerState, health) == 9);
static_assert(offsetof(Messages::PlayerState, weapons_mask) == 13);
static_assert(offsetof(Messages::StaticModelState, animation_frame) == 11);
static_assert(offsetof(Messages::StaticModelState, model_id) == 15);
static_assert(offsetof(Messages::RocketBirth, rocket_type) == 13);
static_assert(offsetof(Messages::LightSourceBirth, brightness) == 9);
// 1 + 2 + 4 + 2 + 1, with the 2D position and the radius coming first.
static_assert(offsetof(Messages::LightSourceBirth, action_parameter) == 10);
static_assert(offsetof(Messages::ModelLightSourceBirth, brightness) == 9);
// The 4-byte map number fills bytes 1 to 4.
static_assert(offsetof(Messages::MapChange, play_cutscene) == 5);
static_assert(offsetof(Messages::MonsterBirth, initial_state) == 3);
static_assert(offsetof(Messages::PlayerMove, acceleration) == 5);
// acceleration (5) and weapon_index (6) each take one byte before the pitch.
static_assert(offsetof(Messages::PlayerMove, view_pitch) == 7);
// Pitch and yaw take bytes 7 to 10, leaving the flags last at 11.
static_assert(offsetof(Messages::PlayerMove, flags) == 11);

} // namespace Varkhold
