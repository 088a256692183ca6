/*
 * Fills the description vectors from their sections of "DRASK.INF". LoadCountedSection finds the
 * header, reads the count line, resizes the vector to that many default records and passes each
 * record line to a per-section lambda. Each lambda reads values in file order through one
 * WordsReader. A value that fails to parse leaves it and every later field zero. In three sections
 * the name comes last and is copied only when every value before it parsed.
 */
#include "resources/game_resources_loader.h"

#include "common/log.h"
#include "resources/game_resources_loader_lines.h"

namespace Varkhold
{

namespace
{

// Everything refers to these kinds by byte-sized ids; a larger count is damage.
constexpr uint32_t c_max_section_records = 256;

uint32_t ReadCount(TextLines& lines, std::string_view header)
{
	std::string_view line;
	lines.Next(line);
	// A missing or unparsable count reads as 0. A negative one wraps to a huge value and is then
	// capped at 256.
	uint32_t count = WordsReader(line).UInt();
	if (count > c_max_section_records)
	{
		Log::Info("Warning, section ", header, " announces ", count, " records, only ", c_max_section_records, " are read");
		count = c_max_section_records;
	}
	return count;
}

// The next line that is not a comment (";"), or an empty line at the end.
std::string_view NextRecordLine(TextLines& lines)
{
	std::string_view line;
	// A blank line is returned as a record line. It fails to parse, so its record stays at its
	// defaults.
	while (lines.Next(line))
		if (line.empty() || line.front() != ';')
			return line;
	return {};
}

// Header line, count line, then one record a line; comment lines don't count.
template <typename Record, typename ParseFunction>
void LoadCountedSection(std::string_view text, std::string_view header, std::vector<Record>& out, ParseFunction parse)
{
	out.clear();
	const std::string_view section = FindSection(text, header);
	if (section.empty())
		return;
	TextLines lines(section);
	// Drops the header line itself, since the section view starts at the header.
	lines.Skip();
	out.resize(ReadCount(lines, header), Record{});
	for (Record& record : out)
	{
		// When lines run out, every remaining record reads an empty line and stays zero.
		WordsReader words(NextRecordLine(lines));
		parse(words, record);
	}
}

} // namespace

void LoadModelsDescription(std::string_view text, std::vector<ModelDescription>& out)
{
	LoadCountedSection(text, "[3D_OBJECTS]", out, [](WordsReader& words, ModelDescription& record) {
		record.radius = words.Float();
		record.cast_shadow = words.Bool();
		for (int32_t& param : record.params)
			param = words.Int();
		// The closing pair is stored in the opposite order to the line.
		record.closing_params[1] = words.UInt();
		record.closing_params[0] = words.UInt();
		// Names follow the numbers. When any number failed, both names stay empty from Record{}.
		if (!words.Ok())
			return;
		CopyName(words.Word(), record.file_name);
		CopyName(words.Word(), record.animation_file_name);
	});
}

void LoadMonstersDescription(std::string_view text, std::vector<MonsterDescription>& out)
{
	LoadCountedSection(text, "[MONSTERS]", out, [](WordsReader& words, MonsterDescription& record) {
		CopyName(words.Word(), record.model_file_name);
		// File values are in 1/256 cell, so 128 gives a radius of 0.5 cells.
		record.radius = words.Float() / 256.0f;
		record.attack_radius = words.Float() / 256.0f;
		record.speed = words.Int();
		record.rotation_speed = words.Int();
		record.life = words.Int();
		record.extra_param0 = words.Int();
		record.remote_attack_rocket = words.Int();
		record.extra_param1 = words.Int();
	});
}

void LoadSpriteEffectsDescription(std::string_view text, std::vector<SpriteEffectDescription>& out)
{
	LoadCountedSection(text, "[BLOWS]", out, [](WordsReader& words, SpriteEffectDescription& record) {
		record.param = words.Int();
		for (bool* flag : {&record.half_size, &record.second_flag, &record.looped, &record.gravity, &record.bounce, &record.fullbright})
			*flag = words.Bool();
		if (words.Ok())
			CopyName(words.Word(), record.sprite_file_name);
	});
}

void LoadBmpObjectsDescription(std::string_view text, std::vector<BmpObjectDescription>& out)
{
	LoadCountedSection(text, "[BMP_OBJECTS]", out, [](WordsReader& words, BmpObjectDescription& record) {
		record.first_flag = words.Bool();
		record.second_flag = words.Bool();
		record.half_size = words.Bool();
		// These three values are discarded but still parsed, so a bad one stops the name from
		// being read.
		for (int i = 0; i < 3; ++i)
			words.Int(); // read and not kept
		if (words.Ok())
			CopyName(words.Word(), record.sprite_file_name);
	});
}

} // namespace Varkhold
