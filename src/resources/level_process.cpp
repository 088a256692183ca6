// The PROCESS file of a level: messages, procedures, links, teleports and
// stopped animations.

#include "resources/map_loader.h"

#include "resources/level_text.h"

#include "common/log.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Varkhold
{

namespace
{

using namespace LevelText;
using ActionCommandId = MapData::Procedure::ActionCommandId;

// The position in this list is cast to ActionCommandId, so the order must match that enum's
// values; "lock" is 0.
constexpr std::array<std::string_view, 19> c_action_commands = {
	"lock", "unlock", "playani", "stopani", "move", "xmove", "ymove", "rotate", "up", "light",
	"change", "death", "explode", "quake", "ambient", "wind", "source", "waitout", "nonstop",
};

// The stored type is the position plus one, so "link" gives Type(1) and "destroy" Type(6).
constexpr std::array<std::string_view, 6> c_link_types = {"link", "floor", "shoot", "return", "returnf", "destroy"};

bool IsEnd(std::string_view word)
{
	return EqualsIgnoreCase(word, "#end");
}

// Lines whose first word is missing or is a comment.
bool IsSkipped(std::string_view word)
{
	return word.empty() || word.front() == ';';
}

// The stored text is the quoted rest of the line without its quotes. The
// closing quote may be followed by the CR of a CR LF file, or not.
std::string StripMessageText(std::string_view text)
{
	// Only one quote is removed at each end: "\"Hi\"\r" gives Hi.
	if (!text.empty() && text.front() == '"')
		text.remove_prefix(1);
	if (!text.empty() && text.back() == '\r')
		text.remove_suffix(1);
	if (!text.empty() && text.back() == '"')
		text.remove_suffix(1);
	return std::string(text);
}

void ReadMessage(Lines& lines, MapData::Message& message)
{
	std::string_view line;
	while (lines.Next(line))
	{
		Words words(line);
		const std::string_view word = words.Next();
		if (IsEnd(word))
			return;
		if (EqualsIgnoreCase(word, "Delay"))
			words.Float(message.delay);
		else if (word.starts_with("Text"))
		{
			MapData::Message::Text text{0, 0, {}};
			// A Text line needs both coordinates; without them it adds nothing.
			if (words.Int(text.x) && words.Int(text.y))
			{
				text.data = StripMessageText(words.Rest());
				message.texts.push_back(std::move(text));
			}
		}
	}
}

void ReadCellPos(Words& words, std::vector<MapData::Procedure::CellPos>& out)
{
	int32_t x = 0, y = 0;
	// Coordinates are cut to 8 bits, so 300 becomes 44.
	if (words.Int(x) && words.Int(y))
		out.push_back({uint8_t(x), uint8_t(y)});
}

void ReadAction(std::string_view word, Words& words, MapData::Procedure& procedure)
{
	const auto known = std::find_if(c_action_commands.begin(), c_action_commands.end(), [&](std::string_view name) { return EqualsIgnoreCase(word, name); });
	if (known == c_action_commands.end())
	{
		Log::Info("Unknown coommand: ", word);
		return;
	}
	// Arguments start at zero from {}, so any the line leaves out stay 0.
	MapData::Procedure::ActionCommand command{ActionCommandId(known - c_action_commands.begin()), {}};
	// More numbers than the command holds are ignored.
	for (size_t i = 0; i < MapData::c_max_action_args && words.Float(command.args[i]); ++i)
	{
	}
	procedure.action_commands.push_back(command);
}

// A property line; false when the word names no property.
bool ReadProperty(std::string_view word, Words& words, bool in_action, MapData::Procedure& procedure)
{
	if (EqualsIgnoreCase(word, "StartDelay"))
		words.Float(procedure.start_delay);
	else if (EqualsIgnoreCase(word, "EndDelay"))
		words.Float(procedure.end_delay);
	else if (EqualsIgnoreCase(word, "BackWait"))
		words.Float(procedure.back_wait);
	else if (EqualsIgnoreCase(word, "Speed"))
		words.Float(procedure.speed);
	else if (EqualsIgnoreCase(word, "checkgo"))
		procedure.check_go = true;
	else if (EqualsIgnoreCase(word, "checkback"))
		procedure.check_back = true;
	else if (EqualsIgnoreCase(word, "Mortal"))
		procedure.mortal = true;
	else if (EqualsIgnoreCase(word, "LightRemap"))
	{
		int32_t value = 0;
		if (words.Int(value))
			procedure.light_remap = value != 0;
	}
	else if (EqualsIgnoreCase(word, "Lock") && !in_action)
		procedure.locked = true;
	else if (EqualsIgnoreCase(word, "OnMessage"))
		words.UInt(procedure.on_message);
	else if (EqualsIgnoreCase(word, "FirstMessage"))
		words.UInt(procedure.first_message);
	else if (EqualsIgnoreCase(word, "LockMessage"))
		words.UInt(procedure.lock_message);
	else if (EqualsIgnoreCase(word, "SfxId"))
		words.UInt(procedure.sfx_id);
	else if (EqualsIgnoreCase(word, "SfxPosxy"))
		ReadCellPos(words, procedure.sfx_pos);
	else if (EqualsIgnoreCase(word, "LinkSwitchAt"))
		ReadCellPos(words, procedure.link_switch_pos);
	else if (EqualsIgnoreCase(word, "RedKey"))
		procedure.red_key = true;
	else if (EqualsIgnoreCase(word, "GreenKey"))
		procedure.green_key = true;
	else if (EqualsIgnoreCase(word, "BlueKey"))
		procedure.blue_key = true;
	else
		return false;
	return true;
}

void ReadProcedure(Lines& lines, MapData::Procedure& procedure)
{
	// Lines before "#action" that name no property are ignored.
	bool in_action = false;
	std::string_view line;
	while (lines.Next(line))
	{
		Words words(line);
		const std::string_view word = words.Next();
		if (IsSkipped(word))
			continue;
		if (IsEnd(word))
			return;
		// Property names are checked even inside the action block; only "Lock" is passed over
		// there, so that the "lock" command reaches ReadAction.
		if (ReadProperty(word, words, in_action, procedure))
			continue;
		if (EqualsIgnoreCase(word, "#action"))
			in_action = true;
		else if (in_action)
			ReadAction(word, words, procedure);
	}
}

void ReadLinks(Lines& lines, std::vector<MapData::Link>& links)
{
	std::string_view line;
	while (lines.Next(line))
	{
		Words words(line);
		const std::string_view word = words.Next();
		if (IsSkipped(word))
			continue;
		if (IsEnd(word))
			return;
		const auto known = std::find_if(c_link_types.begin(), c_link_types.end(), [&](std::string_view name) { return EqualsIgnoreCase(word, name); });
		// An unknown type word still yields a link, of type None, if its three numbers parse.
		const auto type = known == c_link_types.end() ? MapData::Link::Type::None : MapData::Link::Type(1 + (known - c_link_types.begin()));
		uint16_t x = 0, y = 0, procedure = 0;
		// All three numbers must parse; x and y are then cut to 8 bits.
		if (words.UInt16(x) && words.UInt16(y) && words.UInt16(procedure))
			links.push_back(MapData::Link{type, procedure, uint8_t(x), uint8_t(y)});
	}
}

void ReadTeleports(Lines& lines, std::vector<MapData::Teleport>& teleports)
{
	std::string_view line;
	while (lines.Next(line))
	{
		Words words(line);
		const std::string_view word = words.Next();
		if (IsSkipped(word))
			continue;
		if (IsEnd(word))
			return;
		MapData::Teleport teleport{};
		uint32_t direction = 0;
		if (words.UInt16(teleport.from_x) && words.UInt16(teleport.from_y) && words.UInt16(teleport.to_x) && words.UInt16(teleport.to_y) &&
			words.UInt(direction))
		{
			// Quarter turns of pi/2, negated: direction 0 gives -pi/2 and 1 gives -pi.
			teleport.angle = -float(direction + 1u) * 1.5707964f;
			teleports.push_back(teleport);
		}
	}
}

// The number of "#proc12" or "#proc 12"; false when there is none or it is too big.
bool ReadProcedureNumber(std::string_view word, Words& words, uint32_t& number)
{
	// "#proc12" carries its number in the word; bare "#proc" takes it from the next word, and
	// "#procx" is rejected.
	if (word.size() > 5)
	{
		const std::string_view digits = word.substr(5);
		if (!std::isdigit(static_cast<unsigned char>(digits.front())))
			return false;
		Words number_words(digits);
		if (!number_words.UInt(number))
			return false;
	}
	else if (!words.UInt(number))
		return false;
	// Bounded so GrowTo cannot make the vector huge.
	return number <= MapData::c_max_procedure_number;
}

template <typename T>
T& GrowTo(std::vector<T>& records, uint32_t number)
{
	// The vector is indexed by number directly, gaps getting default records; a repeated number
	// reopens the same record, so its commands accumulate.
	if (records.size() <= number)
		records.resize(size_t(number) + 1);
	return records[number];
}

} // namespace

void MapLoader::LoadProcess(std::string_view text, MapData& map)
{
	Lines lines(text);
	std::string_view line;
	while (lines.Next(line))
	{
		Words words(line);
		const std::string_view word = words.Next();
		// Outside sections only words starting with '#' matter; each section reader consumes lines
		// through its own "#end", and scanning resumes after it.
		if (word.empty() || word.front() != '#')
			continue;
		if (EqualsIgnoreCase(word, "#mess"))
		{
			// Message numbers are bounded like procedure numbers, so a file cannot
			// make the list as large as any 32-bit number.
			uint32_t number = 0;
			if (words.UInt(number) && number != 0 && number <= MapData::c_max_procedure_number)
				ReadMessage(lines, GrowTo(map.messages, number));
		}
		else if (word.starts_with("#proc"))
		{
			// "#proc" is matched case-sensitively, unlike the other headings.
			uint32_t number = 0;
			if (ReadProcedureNumber(word, words, number))
				ReadProcedure(lines, GrowTo(map.procedures, number));
		}
		else if (EqualsIgnoreCase(word, "#links"))
			ReadLinks(lines, map.links);
		else if (EqualsIgnoreCase(word, "#teleports"))
			ReadTeleports(lines, map.teleports);
		else if (EqualsIgnoreCase(word, "#stopani"))
		{
			uint16_t value = 0;
			// The value is pushed even if no number parses, as 0.
			words.UInt16(value);
			map.stopani_commands.push_back(value);
		}
	}
}

} // namespace Varkhold
